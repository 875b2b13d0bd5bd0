#pragma once
// The save store's file: one SQLite database holding a table of key -> value rows, marked as ours
// by its application id. It opens and checks the file, runs transactions of row writes, and reads
// or replaces every row. It keeps no values of its own (the typed facade, core/LocalSave.hpp,
// mirrors them) and decides nothing about what a failure means for the game.
//
// Contract:
// - Nothing is written before the file is known to be ours and sound: every open reads the
//   application id and runs "PRAGMA quick_check" (marked store or not).
// - A ReadOnly open never writes to the file (no header, no journal mode, no table); a file or
//   folder the process cannot write is opened that way.
// - A `save.db` that is a symbolic link is refused (Failed): the store never writes through a
//   link to wherever it points.
// - Row writes happen only inside Begin() ... Commit(); a failed Commit() rolls the transaction
//   back, so the file keeps the state of the last commit that succeeded.
// - A write-ahead-log file store copies its log back into the file (checkpoints) on a thread of
//   its own (core/WalCheckpointer.hpp), never inside a commit: a commit only appends to the log.
//   The log stays bounded: past CheckpointPolicy::limitFrames a commit waits for a checkpoint.
// - Main thread only; one store per process is the game's use, but the type holds no globals
//   (tests and tools may open several).
#include <cstdint>
#include <string>
#include <string_view>

#include "core/SaveValue.hpp"
#include "core/WalCheckpointer.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace cw {

class SaveStore {
 public:
  /// What opening a store file found.
  enum class OpenResult {
    Ok,        ///< ours (or new) and sound: open for reading and writing
    ReadOnly,  ///< ours and sound, but only readable (asked so, or the file or folder is read-only)
    Broken,    ///< a file SQLite cannot read as a sound database (corrupt, truncated, not SQLite)
    Foreign,   ///< a sound SQLite database that is not a Carworks store: left untouched
    Failed,    ///< cannot be opened at all (missing rights, a symbolic link, no such folder)
  };
  /// How the database file keeps a commit atomic. Wal suits a real file system; Rollback keeps
  /// everything in the one file between commits (a browser's storage copies whole changed files
  /// on every sync, and a write-ahead log would make each sync copy it too).
  enum class Journal { Wal, Rollback };
  enum class Access { ReadWrite, ReadOnly };

  /// The application id written into every store ("CWK1").
  static constexpr std::int32_t kApplicationId = 0x43574B31;
  /// Environment variable read by a ReadWrite open: when set to k > 0 the process kills itself
  /// (SIGKILL) right after its k-th committed transaction. Crash tests only; unset changes nothing.
  static constexpr const char* kCrashAfterCommitsEnv = "CARWORKS_SAVE_KILL_AFTER_COMMITS";
  /// Environment variable read by a ReadWrite open: when set to k > 1, every k-th commit finds the
  /// disk full (its writes fail with SQLITE_FULL, through the store's own file layer). Disk-full
  /// tests only; unset changes nothing.
  static constexpr const char* kFullEveryCommitsEnv = "CARWORKS_SAVE_FULL_EVERY_COMMITS";
  /// Name of the in-memory database (no file).
  static constexpr const char* kMemory = ":memory:";

  /// When a write-ahead-log file store copies its log back into the file. Frames are pages
  /// (4 KiB) appended by commits; a commit of a few changed keys adds one or two.
  struct CheckpointPolicy {
    /// A commit that leaves at least this many frames in the log, and this many more than when
    /// the last one was asked for, asks for a checkpoint (> 0).
    int logFrames = 1000;
    /// A commit that leaves more waits until a checkpoint has copied the whole log, so the next
    /// commit starts it over (> logFrames). Only commits faster than the file syncs (a
    /// fast-forwarded game) get there; it bounds the log file to about this many pages.
    int limitFrames = 4000;
    /// Checkpoint on a thread of its own (false: on the store's own connection, after the commit
    /// that reached logFrames, as SQLite's automatic checkpoint does).
    bool thread = true;
  };

  SaveStore() = default;
  ~SaveStore() { Close(); }
  SaveStore(const SaveStore&) = delete;
  SaveStore& operator=(const SaveStore&) = delete;

  /// Opens `file` (kMemory: a fresh database in memory), creating it when ReadWrite allows and it
  /// is missing. Closes what was open before. On anything but Ok and ReadOnly nothing stays open
  /// and `error` holds the reason. A ReadWrite open of a file that cannot be written answers
  /// ReadOnly (open for reading).
  OpenResult Open(const std::string& file, Journal journal, Access access, std::string* error, CheckpointPolicy policy);
  OpenResult Open(const std::string& file, Journal journal, Access access, std::string* error) {
    return Open(file, journal, access, error, CheckpointPolicy{});
  }
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  /// Open on a file (not kMemory).
  bool IsFile() const { return db_ && file_; }
  bool IsReadOnly() const { return readOnly_; }

  /// Starts a transaction (BEGIN IMMEDIATE); false and `error` when the write lock or the file
  /// refuses.
  bool Begin(std::string* error);
  /// Writes one row inside the transaction; false and `error` on failure (the caller rolls back).
  bool Put(std::string_view key, const SaveValueView& value, std::string* error);
  /// Commits the transaction; on failure it is rolled back, `error` says why, and the file holds
  /// what the last successful commit left.
  bool Commit(std::string* error);
  /// Abandons the transaction, if one is open.
  void Rollback();
  /// Every row, keys in sorted (byte) order; false and `error` on a read error.
  bool ReadAll(SaveEntries* out, std::string* error) const;
  /// Replaces every row with `entries` in one transaction; nothing changes on failure.
  bool ReplaceAll(const SaveEntries& entries, std::string* error);
  /// Deletes every row in one transaction.
  bool DeleteAll(std::string* error);
  /// "PRAGMA integrity_check" reports "ok".
  bool IntegrityOk() const;
  /// Transactions committed since the open (diagnostics, tests, the browser's sync).
  std::int64_t Commits() const { return commits_; }
  /// Later calls wait for no lock held by another connection (a failing store must not stall
  /// every frame for the busy timeout).
  void StopWaiting();

  /// Asks for the whole log to be copied back into the file (the pause, focus-loss and quit
  /// commits: the app may be killed while away, and the next open then has no log to replay).
  /// On the checkpoint thread when there is one; nothing for a store without a log.
  void Checkpoint();
  /// Blocks until the checkpoint under way, if any, has finished (tools and tests that read the
  /// file itself while the store is open; Close does it too).
  void SettleLog();
  /// Frames in the log after the last commit (0 for a store without a log).
  int LogFrames() const { return logFrames_; }
  /// Commits that had to wait for a checkpoint (the log reached limitFrames).
  std::int64_t LogWaits() const { return logWaits_; }

 private:
  void CountCommit();
  void KeepLogShort();
  void CheckpointHere();
  static int OnLogWritten(void* self, sqlite3* db, const char* name, int frames);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  bool file_ = false;
  bool readOnly_ = false;
  bool hasTable_ = false;
  bool inTransaction_ = false;
  std::int64_t commits_ = 0;
  std::int64_t commitAttempts_ = 0;
  std::int64_t killAfter_ = 0;
  std::int64_t fullEvery_ = 0;
  CheckpointPolicy policy_;
  bool hasLog_ = false;  // a write-ahead log this store checkpoints itself
  int logFrames_ = 0;
  int askedAt_ = 0;  // log frames when the last checkpoint was asked for
  std::int64_t logWaits_ = 0;
  WalCheckpointer checkpointer_;
};

}  // namespace cw
