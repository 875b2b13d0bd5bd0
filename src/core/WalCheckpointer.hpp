#pragma once
// Copies a write-ahead-log store's log back into the database file from a second connection on a
// thread of its own, so the main thread's commits never wait for that copy and its file syncs
// (2-3 ms of kernel time for a thousand pages, longer on a phone's flash).
//
// Contract:
// - Checkpoints are PASSIVE: they never take the write lock, so a commit on the main connection
//   goes on while one runs; what a checkpoint copies is already committed, so a process killed
//   mid-checkpoint loses nothing (SQLite replays the log at the next open).
// - Request() and Wait() are called from one thread (the store's); the worker thread touches
//   only its own connection and the atomics below. Nothing here logs from the worker thread.
// - Without threads (a browser build without them) Start() answers false and the store
//   checkpoints on its own connection instead.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace cw {

class WalCheckpointer {
 public:
  /// What the last checkpoint found: frames in the log, and how many of them are in the file.
  struct Result {
    int rc = 0;  ///< SQLite's code (SQLITE_OK, or SQLITE_BUSY when a reader held frames back)
    int logFrames = 0;
    int copiedFrames = 0;
  };

  WalCheckpointer() = default;
  ~WalCheckpointer() { Stop(); }
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  /// Opens a second connection to `file` (through the SQLite file layer `vfs`, null for the
  /// default) and starts the thread. False, with `error`, when either cannot be done.
  bool Start(const std::string& file, const char* vfs, std::string* error);
  /// Joins the thread (after the checkpoint under way, if any) and closes its connection.
  void Stop();
  bool Running() const { return thread_.joinable(); }

  /// Asks for a checkpoint; returns at once. A request while one is pending is the same request.
  void Request();
  /// True while a requested checkpoint has not finished.
  bool Busy() const { return busy_.load(std::memory_order_acquire); }
  /// Blocks until no checkpoint is pending or running.
  void Wait();
  /// Checkpoints finished since Start.
  std::int64_t Done() const { return done_.load(std::memory_order_acquire); }
  /// The last finished checkpoint's result (meaningful once Done() > 0).
  Result Last() const;

 private:
  void Run();

  sqlite3* db_ = nullptr;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  bool requested_ = false;
  bool stopping_ = false;
  std::atomic<bool> busy_{false};
  std::atomic<std::int64_t> done_{0};
  Result last_;
};

}  // namespace cw
