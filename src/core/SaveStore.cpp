#include "core/SaveStore.hpp"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "core/DiskFullVfs.hpp"
#include "core/SqliteMemory.hpp"
#include "platform/log/Log.hpp"

namespace cw {
namespace {

bool Exec(sqlite3* db, const char* sql, std::string* error = nullptr) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    const std::string why = err ? err : "sqlite error";
    eng::log::Error("SaveStore: " + why + " in " + sql);
    if (error) *error = why;
    sqlite3_free(err);
    return false;
  }
  return true;
}

// Runs one single-row query; SQLITE_OK with `use` called on the row (if any), or SQLite's code.
template <class Fn>
int QueryRow(sqlite3* db, const char* sql, Fn&& use) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) use(st);
  sqlite3_finalize(st);
  return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}

// Codes that mean the file itself is damaged. A short read is a file cut shorter than its own
// header says it is.
bool IsBrokenCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT || rc == SQLITE_IOERR_SHORT_READ;
}

SaveStore::OpenResult Classify(int rc) { return IsBrokenCode(rc) ? SaveStore::OpenResult::Broken : SaveStore::OpenResult::Failed; }

std::string ErrorOf(sqlite3* db, int rc) { return db ? std::string(sqlite3_errmsg(db)) : std::string(sqlite3_errstr(rc)); }

// Ours: our application id, or (stores written before the id) no id and nothing but our table.
// Reading the header is also the first read of the file, so a non-database fails here. Then the
// whole file's structure is checked: a marked store can be cut short or damaged as well.
SaveStore::OpenResult CheckOwnerAndSoundness(sqlite3* db, bool* hasTable, std::string* error) {
  std::int64_t appId = 0;
  int rc = QueryRow(db, "PRAGMA application_id", [&](sqlite3_stmt* st) { appId = sqlite3_column_int64(st, 0); });
  if (rc == SQLITE_OK && appId != 0 && appId != SaveStore::kApplicationId) {
    *error = "the database is not a Carworks save store (application id " + std::to_string(appId) + ")";
    return SaveStore::OpenResult::Foreign;
  }
  std::int64_t others = 0, prefs = 0;
  if (rc == SQLITE_OK)
    rc = QueryRow(db,
                  "SELECT count(*) FILTER (WHERE name <> 'prefs'), count(*) FILTER (WHERE name = 'prefs') FROM sqlite_schema "
                  "WHERE name NOT LIKE 'sqlite_%'",
                  [&](sqlite3_stmt* st) {
                    others = sqlite3_column_int64(st, 0);
                    prefs = sqlite3_column_int64(st, 1);
                  });
  if (rc == SQLITE_OK && appId == 0 && others > 0) {
    *error = "the database is not a Carworks save store (it holds other tables)";
    return SaveStore::OpenResult::Foreign;
  }
  if (rc != SQLITE_OK) {
    *error = ErrorOf(db, rc);
    return Classify(rc);
  }
  *hasTable = prefs > 0;
  std::string verdict;
  rc = QueryRow(db, "PRAGMA quick_check", [&](sqlite3_stmt* st) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    verdict = t ? t : "";
  });
  if (rc != SQLITE_OK) {
    *error = ErrorOf(db, rc);
    return Classify(rc);
  }
  if (verdict != "ok") {
    *error = "database disk image is malformed (" + verdict + ")";
    return SaveStore::OpenResult::Broken;
  }
  return SaveStore::OpenResult::Ok;
}

// Whether this process may change `file` and create its journal next to it. Asked of the system
// (access), so a read-only mount answers no even for root.
bool CanWrite(const std::string& file) {
  std::error_code ec;
  const std::filesystem::path path(file);
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  if (::access(folder.c_str(), W_OK) != 0) return false;
  return !std::filesystem::exists(path, ec) || ::access(path.c_str(), W_OK) == 0;
}

// file:PATH?immutable=1, the path's URI-special characters escaped.
std::string ImmutableUri(const std::string& file) {
  std::string uri = "file:";
  for (const char c : file) {
    if (c == '%' || c == '?' || c == '#') {
      const char* hex = "0123456789ABCDEF";
      uri += '%';
      uri += hex[(static_cast<unsigned char>(c) >> 4) & 0xf];
      uri += hex[static_cast<unsigned char>(c) & 0xf];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

std::int64_t EnvCount(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::strtoll(v, nullptr, 10) : 0;
}

}  // namespace

SaveStore::OpenResult SaveStore::Open(const std::string& file, Journal journal, Access access, std::string* error, CheckpointPolicy policy) {
  std::string ignored;
  if (!error) error = &ignored;
  Close();
  const bool onFile = file != kMemory;
  auto fail = [&](OpenResult r, const std::string& why) {
    *error = why;
    Close();
    return r;
  };
  // SQLite's memory comes from a kept pool, so a running game's writes do not go to the system
  // heap; this must happen before SQLite starts, which the first open does.
  static const bool pooled = [] {
    const bool ok = sqlitemem::Install();
    if (!ok) eng::log::Warning("SaveStore: SQLite had started before its memory pool could be installed");
    return ok;
  }();
  (void)pooled;

  std::error_code ec;
  if (onFile) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
      return fail(OpenResult::Failed, std::filesystem::path(file).filename().string() +
                                          " is a symbolic link; the save store is never written through a link (put the file itself there)");
  }
  readOnly_ = onFile && (access == Access::ReadOnly || !CanWrite(file));
  if (readOnly_ && !std::filesystem::exists(file, ec)) return fail(OpenResult::Failed, "no save store at " + file + " and none can be created");
  file_ = onFile;
  int flags = SQLITE_OPEN_NOMUTEX | (readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (onFile) flags |= SQLITE_OPEN_NOFOLLOW;
  fullEvery_ = onFile && !readOnly_ ? EnvCount(kFullEveryCommitsEnv) : 0;
  const char* vfs = fullEvery_ > 1 ? diskfull::VfsName() : nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db_, flags, vfs);
  if (rc != SQLITE_OK) return fail(Classify(rc), ErrorOf(db_, rc));
  sqlite3_busy_timeout(db_, 2000);
  hasTable_ = !onFile;
  if (onFile) {
    OpenResult owner = CheckOwnerAndSoundness(db_, &hasTable_, error);
    if (owner == OpenResult::Failed && readOnly_ && (sqlite3_errcode(db_) & 0xff) == SQLITE_CANTOPEN) {
      // A log-mode store in a folder nobody can write: SQLite cannot make the log's index there.
      // Nothing can change the file either, so it is read as unchanging.
      sqlite3_close_v2(db_);
      db_ = nullptr;
      rc = sqlite3_open_v2(ImmutableUri(file).c_str(), &db_, flags | SQLITE_OPEN_URI, vfs);
      if (rc != SQLITE_OK) return fail(Classify(rc), ErrorOf(db_, rc));
      owner = CheckOwnerAndSoundness(db_, &hasTable_, error);
    }
    if (owner != OpenResult::Ok) return fail(owner, *error);
  }
  if (!readOnly_) {
    // WAL + NORMAL: each commit reaches the OS before the call returns, which is what survives a
    // killed process; only a power cut could cost the last commits.
    // Rollback (the browser): the journal is deleted at each commit, so only the store file changes.
    const char* mode = journal == Journal::Wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE";
    if (onFile && !(Exec(db_, mode, error) && Exec(db_, "PRAGMA synchronous=NORMAL", error))) return fail(OpenResult::Failed, *error);
    // No declared type on value: SQLite keeps each value's own storage class (INTEGER, REAL, TEXT).
    if (!Exec(db_, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID", error) ||
        !Exec(db_, ("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str(), error))
      return fail(Classify(sqlite3_errcode(db_)), *error);
    hasTable_ = true;
    if (sqlite3_prepare_v3(db_, "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value", -1,
                           SQLITE_PREPARE_PERSISTENT, &set_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db_, "BEGIN IMMEDIATE", -1, SQLITE_PREPARE_PERSISTENT, &begin_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db_, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &commit_, nullptr) != SQLITE_OK)
      return fail(OpenResult::Failed, sqlite3_errmsg(db_));
    if (onFile) killAfter_ = EnvCount(kCrashAfterCommitsEnv);
    if (onFile && journal == Journal::Wal) {
      // Our hook replaces SQLite's automatic checkpoint, which would copy the log back inside
      // the commit that filled it (a slow frame every thousand pages).
      policy_ = policy;
      hasLog_ = true;
      sqlite3_wal_hook(db_, &SaveStore::OnLogWritten, this);
      // The injected full disk is one switch for one thread: with it the store checkpoints here.
      std::string why;
      if (policy_.thread && fullEvery_ <= 1 && !checkpointer_.Start(file, vfs, &why))
        eng::log::Warning("SaveStore: the log is checkpointed in the commits (" + why + ")");
    }
  }
  return readOnly_ ? OpenResult::ReadOnly : OpenResult::Ok;
}

void SaveStore::Close() {
  Rollback();
  // First, so the main connection is the last one and its close copies the log back and
  // removes it.
  checkpointer_.Stop();
  for (sqlite3_stmt** st : {&set_, &begin_, &commit_}) {
    if (*st) sqlite3_finalize(*st);
    *st = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  file_ = readOnly_ = hasTable_ = inTransaction_ = hasLog_ = false;
  commits_ = commitAttempts_ = killAfter_ = fullEvery_ = logWaits_ = 0;
  logFrames_ = askedAt_ = 0;
}

void SaveStore::StopWaiting() {
  if (db_) sqlite3_busy_timeout(db_, 0);
}

// A kill at a chosen commit, for the crash tests: the process dies exactly as a killed game does.
void SaveStore::CountCommit() {
  ++commits_;
  if (killAfter_ > 0 && commits_ >= killAfter_) std::raise(SIGKILL);
}

bool SaveStore::Begin(std::string* error) {
  if (!begin_) {
    if (error) *error = db_ ? "the save store is read-only" : "no save store is open";
    return false;
  }
  const int rc = sqlite3_step(begin_);
  sqlite3_reset(begin_);
  if (rc != SQLITE_DONE) {
    if (error) *error = std::string("cannot start a transaction: ") + sqlite3_errmsg(db_);
    return false;
  }
  inTransaction_ = true;
  return true;
}

bool SaveStore::Put(std::string_view key, const SaveValueView& v, std::string* error) {
  sqlite3_bind_text(set_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  switch (v.kind) {
    case SaveValue::Kind::Int: sqlite3_bind_int64(set_, 2, v.i); break;
    case SaveValue::Kind::Float: sqlite3_bind_double(set_, 2, v.f); break;
    case SaveValue::Kind::Text: sqlite3_bind_text(set_, 2, v.s.data(), static_cast<int>(v.s.size()), SQLITE_STATIC); break;
  }
  const int rc = sqlite3_step(set_);
  sqlite3_reset(set_);
  sqlite3_clear_bindings(set_);
  if (rc == SQLITE_DONE) return true;
  if (error) *error = "cannot write " + std::string(key) + ": " + sqlite3_errmsg(db_);
  return false;
}

bool SaveStore::Commit(std::string* error) {
  if (!inTransaction_) return true;
  // The injected full disk covers the commit's own writes: the log's frames, or the pages of a
  // rollback-journal store.
  const bool full = fullEvery_ > 1 && ++commitAttempts_ % fullEvery_ == 0;
  if (full) diskfull::SetFull(true);
  const int rc = sqlite3_step(commit_);
  sqlite3_reset(commit_);
  if (full) diskfull::SetFull(false);
  if (rc == SQLITE_DONE) {
    inTransaction_ = false;
    CountCommit();
    KeepLogShort();
    return true;
  }
  if (error) *error = std::string("cannot commit: ") + sqlite3_errmsg(db_);
  Rollback();
  return false;
}

int SaveStore::OnLogWritten(void* self, sqlite3*, const char*, int frames) {
  static_cast<SaveStore*>(self)->logFrames_ = frames;
  return SQLITE_OK;
}

// One checkpoint per logFrames frames the log grows by, as SQLite's own: a copy that a later
// commit left behind is not chased at once (each copy syncs two files).
void SaveStore::KeepLogShort() {
  if (!hasLog_) return;
  if (logFrames_ < askedAt_) askedAt_ = 0;  // the log started over
  if (logFrames_ > policy_.limitFrames && checkpointer_.Running()) {
    // Commits came faster than checkpoints finish, each one leaving frames behind the last copy:
    // one that starts after this commit and runs alone copies everything.
    ++logWaits_;
    checkpointer_.Wait();
    checkpointer_.Request();
    checkpointer_.Wait();
    askedAt_ = logFrames_;
    return;
  }
  if (logFrames_ < askedAt_ + policy_.logFrames) return;
  if (!checkpointer_.Running()) {
    CheckpointHere();
  } else {
    if (checkpointer_.Busy()) return;  // asked again by the next commit
    checkpointer_.Request();
  }
  askedAt_ = logFrames_;
}

void SaveStore::CheckpointHere() {
  int log = 0, copied = 0;
  const int rc = sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, &log, &copied);
  if (rc != SQLITE_OK) eng::log::Warning(std::string("SaveStore: checkpoint: ") + sqlite3_errmsg(db_));
}

void SaveStore::Checkpoint() {
  if (!hasLog_ || inTransaction_) return;
  if (checkpointer_.Running()) checkpointer_.Request();
  else CheckpointHere();
  askedAt_ = logFrames_;
}

void SaveStore::SettleLog() { checkpointer_.Wait(); }

void SaveStore::Rollback() {
  if (!inTransaction_) return;
  inTransaction_ = false;
  if (db_ && !sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
}

bool SaveStore::ReadAll(SaveEntries* out, std::string* error) const {
  out->clear();
  if (!db_) {
    if (error) *error = "no save store is open";
    return false;
  }
  if (!hasTable_) return true;  // a new, empty database opened read-only
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs ORDER BY key", -1, &st, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    SaveValue v;
    switch (sqlite3_column_type(st, 1)) {
      case SQLITE_INTEGER:
        v.kind = SaveValue::Kind::Int;
        v.i = sqlite3_column_int64(st, 1);
        break;
      case SQLITE_FLOAT:
        v.kind = SaveValue::Kind::Float;
        v.f = sqlite3_column_double(st, 1);
        break;
      default: {
        v.kind = SaveValue::Kind::Text;
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        v.s.assign(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
        break;
      }
    }
    out->emplace_back(std::string(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0))), std::move(v));
    rc = SQLITE_OK;
  }
  sqlite3_finalize(st);
  if (rc == SQLITE_DONE) return true;
  if (error) *error = sqlite3_errmsg(db_);
  out->clear();
  return false;
}

bool SaveStore::ReplaceAll(const SaveEntries& entries, std::string* error) {
  if (!Begin(error)) return false;
  if (!Exec(db_, "DELETE FROM prefs", error)) {
    Rollback();
    return false;
  }
  for (const auto& [key, v] : entries)
    if (!Put(key, SaveValueView::Of(v), error)) {
      Rollback();
      return false;
    }
  return Commit(error);
}

bool SaveStore::DeleteAll(std::string* error) { return ReplaceAll({}, error); }

bool SaveStore::IntegrityOk() const {
  if (!db_) return false;
  std::string verdict;
  const int rc = QueryRow(db_, "PRAGMA integrity_check", [&](sqlite3_stmt* st) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    verdict = t ? t : "";
  });
  return rc == SQLITE_OK && verdict == "ok";
}

}  // namespace cw
