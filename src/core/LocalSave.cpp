#include "core/LocalSave.hpp"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>

#include "core/Notices.hpp"
#include "core/SqliteMemory.hpp"
#include "platform/log/Log.hpp"

namespace cw {
namespace {

// A value as SQLite typed it; `type` is SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT or another.
struct Cached {
  int type = SQLITE_NULL;
  std::int64_t i = 0;
  double f = 0.0;
  std::string s;
};

// One store, with its prepared statements kept for the life of the connection and every value
// mirrored in memory (the store is small; the game is its only writer).
struct Store {
  sqlite3* db = nullptr;
  sqlite3_stmt* set = nullptr;
  // The frame's transaction statements, prepared once: sqlite3_exec would parse (and allocate)
  // them again every frame.
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  std::map<std::string, Cached, std::less<>> values;
  bool file = false;
  bool grouping = false;
  bool inTransaction = false;
  bool keeping = true;
  std::int64_t commits = 0;
  std::int64_t killAfter = 0;

  ~Store() { Close(); }
  void Close() {
    for (sqlite3_stmt** st : {&set, &begin, &commit}) {
      if (*st) sqlite3_finalize(*st);
      *st = nullptr;
    }
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    values.clear();
    inTransaction = false;
    grouping = false;
    commits = 0;
    killAfter = 0;
  }
};

Store& TheStore() {
  static Store store;
  return store;
}

bool Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    eng::log::Error(std::string("LocalSave: ") + (err ? err : "sqlite error") + " in " + sql);
    sqlite3_free(err);
    return false;
  }
  return true;
}

// Runs a kept statement that returns no rows; true on success. SQLite's message stays readable
// through sqlite3_errmsg until the next call.
bool Run(sqlite3* db, sqlite3_stmt* st, const char* what) {
  const int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc == SQLITE_DONE) return true;
  eng::log::Error(std::string("LocalSave: ") + sqlite3_errmsg(db) + " in " + what);
  return false;
}

// A kill at a chosen commit, for the crash tests: the process dies exactly as a killed game does.
void CountCommit(Store& s) {
  ++s.commits;
  if (s.killAfter > 0 && s.commits >= s.killAfter) std::raise(SIGKILL);
}

void LostProgress(Store& s, const std::string& why) {
  if (s.keeping) {
    eng::log::Error("LocalSave: " + why);
    notices::Post("存档失败：进度无法保存 (progress is not being kept: " + why + ")");
    // Later writes still try, but without waiting on a lock each time: a frame must not stall.
    if (s.db) sqlite3_busy_timeout(s.db, 0);
  }
  s.keeping = false;
}

// A value to store, its text only viewed: the cached copy is assigned in place, so rewriting a
// key reuses its storage.
struct NewValue {
  int type = SQLITE_NULL;
  std::int64_t i = 0;
  double f = 0.0;
  std::string_view s;
};

void Remember(Store& s, std::map<std::string, Cached, std::less<>>::iterator it, std::string_view key, const NewValue& v) {
  if (it == s.values.end()) it = s.values.emplace(std::string(key), Cached{}).first;
  Cached& c = it->second;
  c.type = v.type;
  c.i = v.i;
  c.f = v.f;
  c.s.assign(v.s);
}

// Runs one single-row query; SQLITE_ROW with `use` called on the row, or SQLite's error code.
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

bool IsBrokenCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

LocalSave::OpenResult Classify(int rc) { return IsBrokenCode(rc) ? LocalSave::OpenResult::Broken : LocalSave::OpenResult::Failed; }

std::string ErrorOf(sqlite3* db, int rc) {
  return db ? std::string(sqlite3_errmsg(db)) : std::string(sqlite3_errstr(rc));
}

// Ours: our application id, or (stores written before the id) no id and nothing but our table.
// Reading the header is also the first read of the file, so a non-database fails here.
LocalSave::OpenResult CheckOwner(sqlite3* db, std::string* error) {
  std::int64_t appId = 0;
  int rc = QueryRow(db, "PRAGMA application_id", [&](sqlite3_stmt* st) { appId = sqlite3_column_int64(st, 0); });
  if (rc == SQLITE_OK) {
    if (appId == LocalSave::kApplicationId) return LocalSave::OpenResult::Ok;
    if (appId != 0) {
      *error = "the database is not a Carworks save store (application id " + std::to_string(appId) + ")";
      return LocalSave::OpenResult::Foreign;
    }
    std::int64_t others = 0;
    rc = QueryRow(db, "SELECT count(*) FROM sqlite_schema WHERE name <> 'prefs' AND name NOT LIKE 'sqlite_%'",
                  [&](sqlite3_stmt* st) { others = sqlite3_column_int64(st, 0); });
    if (rc == SQLITE_OK && others > 0) {
      *error = "the database is not a Carworks save store (it holds other tables)";
      return LocalSave::OpenResult::Foreign;
    }
  }
  if (rc != SQLITE_OK) {
    *error = ErrorOf(db, rc);
    return Classify(rc);
  }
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
    return LocalSave::OpenResult::Broken;
  }
  return LocalSave::OpenResult::Ok;
}

bool LoadValues(Store& s, std::string* error) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(s.db, "SELECT key, value FROM prefs", -1, &st, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    Cached v;
    v.type = sqlite3_column_type(st, 1);
    if (v.type == SQLITE_INTEGER) v.i = sqlite3_column_int64(st, 1);
    if (v.type == SQLITE_FLOAT) v.f = sqlite3_column_double(st, 1);
    if (v.type == SQLITE_TEXT) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      v.s.assign(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
    }
    s.values.insert_or_assign(std::string(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0))), std::move(v));
    rc = SQLITE_OK;
  }
  sqlite3_finalize(st);
  if (rc == SQLITE_DONE) return true;
  *error = sqlite3_errmsg(s.db);
  return false;
}

LocalSave::OpenResult OpenAt(const std::string& target, bool file, std::string* error,
                             LocalSave::Journal journal = LocalSave::Journal::Wal) {
  Store& s = TheStore();
  s.Close();
  s.file = file;
  s.keeping = true;
  auto fail = [&](LocalSave::OpenResult r, const std::string& why) {
    *error = why;
    s.Close();
    return r;
  };
  // SQLite's memory comes from a kept pool, so a running game's writes do not go to the system
  // heap; this must happen before SQLite starts, which the first open does.
  static const bool pooled = [] {
    const bool ok = sqlitemem::Install();
    if (!ok) eng::log::Warning("LocalSave: SQLite had started before its memory pool could be installed");
    return ok;
  }();
  (void)pooled;
  int rc = sqlite3_open_v2(target.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) return fail(Classify(rc), ErrorOf(s.db, rc));
  sqlite3_busy_timeout(s.db, 2000);
  // Nothing is written before the file is known to be ours and sound.
  if (file) {
    const LocalSave::OpenResult owner = CheckOwner(s.db, error);
    if (owner != LocalSave::OpenResult::Ok) return fail(owner, *error);
  }
  // WAL + NORMAL: each commit reaches the OS before the call returns, which is what survives a
  // killed process; only a power cut could cost the last commits.
  // Rollback (the browser): the journal is deleted at each commit, so only the store file changes.
  const char* mode = journal == LocalSave::Journal::Wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE";
  if (file && !(Exec(s.db, mode) && Exec(s.db, "PRAGMA synchronous=NORMAL")))
    return fail(LocalSave::OpenResult::Failed, sqlite3_errmsg(s.db));
  // No declared type on value: SQLite keeps each value's own storage class (INTEGER, REAL, TEXT).
  if (!Exec(s.db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID") ||
      !Exec(s.db, ("PRAGMA application_id=" + std::to_string(LocalSave::kApplicationId)).c_str()))
    return fail(Classify(sqlite3_errcode(s.db)), sqlite3_errmsg(s.db));
  if (sqlite3_prepare_v3(s.db, "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                         -1, SQLITE_PREPARE_PERSISTENT, &s.set, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(s.db, "BEGIN IMMEDIATE", -1, SQLITE_PREPARE_PERSISTENT, &s.begin, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(s.db, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &s.commit, nullptr) != SQLITE_OK)
    return fail(LocalSave::OpenResult::Failed, sqlite3_errmsg(s.db));
  if (!LoadValues(s, error)) return fail(Classify(sqlite3_errcode(s.db)), *error);
  if (file)
    if (const char* k = std::getenv(LocalSave::kCrashAfterCommitsEnv)) s.killAfter = std::strtoll(k, nullptr, 10);
  return LocalSave::OpenResult::Ok;
}

Store& Ready() {
  Store& s = TheStore();
  if (!s.db) {
    std::string ignored;
    OpenAt(":memory:", false, &ignored);
  }
  return s;
}

const char* KindName(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "int";
    case SQLITE_FLOAT: return "float";
    case SQLITE_TEXT: return "text";
    default: return "other";
  }
}

const Cached* Find(std::string_view key) {
  Store& s = Ready();
  const auto it = s.values.find(key);
  return it == s.values.end() ? nullptr : &it->second;
}

void WrongKind(std::string_view key, int stored, const char* wanted) {
  eng::log::Error("LocalSave: key " + std::string(key) + " holds a " + KindName(stored) + " value, not " + wanted);
}

// Writes `v` under `key` unless it already holds it: in the frame's transaction when grouping,
// else as a transaction of its own.
void Write(std::string_view key, const NewValue& v) {
  Store& s = Ready();
  auto it = s.values.find(key);
  if (it != s.values.end() && it->second.type == v.type) {
    const Cached& old = it->second;
    const bool same = (v.type == SQLITE_INTEGER && old.i == v.i) || (v.type == SQLITE_FLOAT && old.f == v.f) ||
                      (v.type == SQLITE_TEXT && old.s == v.s);
    if (same) return;
  }
  if (!s.set) return;
  // The value is what the game now holds, whether or not it reaches the file.
  if (s.grouping && !s.inTransaction) {
    if (!Run(s.db, s.begin, "BEGIN IMMEDIATE")) {
      LostProgress(s, std::string("cannot start a transaction: ") + sqlite3_errmsg(s.db));
      Remember(s, it, key, v);
      return;
    }
    s.inTransaction = true;
  }
  sqlite3_bind_text(s.set, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  switch (v.type) {
    case SQLITE_INTEGER: sqlite3_bind_int64(s.set, 2, v.i); break;
    case SQLITE_FLOAT: sqlite3_bind_double(s.set, 2, v.f); break;
    default: sqlite3_bind_text(s.set, 2, v.s.data(), static_cast<int>(v.s.size()), SQLITE_STATIC); break;
  }
  const int rc = sqlite3_step(s.set);
  sqlite3_reset(s.set);
  sqlite3_clear_bindings(s.set);
  if (rc != SQLITE_DONE) {
    LostProgress(s, "cannot write " + std::string(key) + ": " + sqlite3_errmsg(s.db));
    // A full disk can end the whole transaction; the next write then starts a new one.
    if (s.inTransaction && sqlite3_get_autocommit(s.db)) s.inTransaction = false;
    Remember(s, it, key, v);
    return;
  }
  Remember(s, it, key, v);
  if (!s.inTransaction) CountCommit(s);
}

std::string Now() {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

}  // namespace

bool LocalSave::Open(const std::filesystem::path& file) {
  std::string error;
  const OpenResult r = OpenChecked(file, &error);
  if (r == OpenResult::Ok) return true;
  eng::log::Error("LocalSave: cannot open " + file.string() + ": " + error);
  OpenInMemory();
  return false;
}

LocalSave::OpenResult LocalSave::OpenChecked(const std::filesystem::path& file, std::string* error, Journal journal) {
  std::string ignored;
  if (!error) error = &ignored;
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  return OpenAt(file.string(), true, error, journal);
}

LocalSave::OpenResult LocalSave::OpenForGame(const std::filesystem::path& file, Journal journal) {
  std::string error;
  const OpenResult r = OpenChecked(file, &error, journal);
  if (r == OpenResult::Ok) return r;
  eng::log::Error("LocalSave: cannot open " + file.string() + ": " + error);
  if (r == OpenResult::Broken) {
    // Kept for the player (and for us): the file and its journals move aside together, so the
    // fresh store does not replay a journal of the broken one.
    const std::string aside = file.string() + ".broken-" + Now();
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
      std::error_code ignore;
      if (std::filesystem::exists(file.string() + suffix, ignore)) std::filesystem::rename(file.string() + suffix, aside + suffix, ignore);
    }
    if (!ec && OpenChecked(file, &error, journal) == OpenResult::Ok) {
      eng::log::Error("LocalSave: the unreadable store was moved to " + aside + "; a new one was started");
      notices::Post("存档损坏，已重新开始 (the save could not be read; it was kept as " + std::filesystem::path(aside).filename().string() +
                    " and a new game was started)");
      return r;
    }
    if (ec) error = "cannot move it aside: " + ec.message();
  }
  OpenInMemory();
  Store& s = TheStore();
  LostProgress(s, r == OpenResult::Foreign ? file.filename().string() + " is not a Carworks save store" : error);
  return r;
}

void LocalSave::OpenInMemory() {
  std::string ignored;
  OpenAt(":memory:", false, &ignored);
}

void LocalSave::Close() {
  CommitFrame();
  Store& s = TheStore();
  if (s.db && s.file && s.commits > 0) eng::log::Info("LocalSave: " + std::to_string(s.commits) + " transactions committed");
  s.Close();
}

void LocalSave::SetFrameGrouping(bool on) {
  if (!on) CommitFrame();
  TheStore().grouping = on;
}

bool LocalSave::CommitFrame() {
  Store& s = TheStore();
  if (!s.inTransaction) return true;
  s.inTransaction = false;
  if (Run(s.db, s.commit, "COMMIT")) {
    CountCommit(s);
    return true;
  }
  LostProgress(s, std::string("cannot commit: ") + sqlite3_errmsg(s.db));
  if (!sqlite3_get_autocommit(s.db)) Exec(s.db, "ROLLBACK");
  return false;
}

std::int64_t LocalSave::CommittedTransactions() { return TheStore().commits; }
bool LocalSave::Keeping() { return TheStore().db && TheStore().file && TheStore().keeping; }

int LocalSave::GetInt(std::string_view key, int defaultValue) {
  const Cached* v = Find(key);
  if (!v) return defaultValue;
  if (v->type != SQLITE_INTEGER) {
    WrongKind(key, v->type, "int");
    return defaultValue;
  }
  if (v->i < std::numeric_limits<int>::min() || v->i > std::numeric_limits<int>::max()) {
    eng::log::Error("LocalSave: key " + std::string(key) + " holds " + std::to_string(v->i) + ", outside 32 bits");
    return defaultValue;
  }
  return static_cast<int>(v->i);
}

void LocalSave::SetInt(std::string_view key, int value) { Write(key, NewValue{SQLITE_INTEGER, value, 0.0, {}}); }

float LocalSave::GetFloat(std::string_view key, float defaultValue) {
  const Cached* v = Find(key);
  if (!v) return defaultValue;
  if (v->type != SQLITE_FLOAT) {
    WrongKind(key, v->type, "float");
    return defaultValue;
  }
  return static_cast<float>(v->f);
}

void LocalSave::SetFloat(std::string_view key, float value) {
  Write(key, NewValue{SQLITE_FLOAT, 0, static_cast<double>(value), {}});
}

std::string LocalSave::GetString(std::string_view key, std::string_view defaultValue) {
  const Cached* v = Find(key);
  if (!v) return std::string(defaultValue);
  if (v->type != SQLITE_TEXT) {
    WrongKind(key, v->type, "text");
    return std::string(defaultValue);
  }
  return v->s;
}

void LocalSave::SetString(std::string_view key, std::string_view value) { Write(key, NewValue{SQLITE_TEXT, 0, 0.0, value}); }

std::string& LocalSave::ListText() {
  static std::string text;
  return text;
}

bool LocalSave::GetBool(std::string_view key, bool defaultValue) {
  if (!HasKey(key)) return defaultValue;
  // A value of the wrong kind logs and reads as the default.
  const int sentinel = defaultValue ? 1 : 0;
  return GetInt(key, sentinel) == 1;
}

void LocalSave::SetBool(std::string_view key, bool value) { SetInt(key, value ? 1 : 0); }

bool LocalSave::HasKey(std::string_view key) { return Find(key) != nullptr; }

bool LocalSave::DeleteAll(std::string* error) {
  Store& s = Ready();
  CommitFrame();
  if (!Exec(s.db, "DELETE FROM prefs")) {
    if (error) *error = sqlite3_errmsg(s.db);
    return false;
  }
  s.values.clear();
  CountCommit(s);
  return true;
}

bool LocalSave::ParseList(std::string_view key, const std::string& text, const std::function<bool(const nlohmann::json&)>& add) {
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  bool ok = !j.is_discarded() && j.is_object() && j.contains("target") && j["target"].is_array();
  if (ok)
    for (const auto& e : j["target"])
      if (!add(e)) {
        ok = false;
        break;
      }
  if (!ok) eng::log::Error("LocalSave: key " + std::string(key) + " does not hold a list: " + text);
  return ok;
}

std::vector<std::pair<std::string, LocalSave::Value>> LocalSave::Entries() {
  std::vector<std::pair<std::string, Value>> out;
  std::string ignored;
  ReadEntries(&out, &ignored);
  return out;
}

bool LocalSave::ReadEntries(std::vector<std::pair<std::string, Value>>* out, std::string* error) {
  out->clear();
  Store& s = Ready();
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(s.db, "SELECT key, value FROM prefs ORDER BY key", -1, &st, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    Value v;
    switch (sqlite3_column_type(st, 1)) {
      case SQLITE_INTEGER:
        v.kind = Kind::Int;
        v.i = sqlite3_column_int64(st, 1);
        break;
      case SQLITE_FLOAT:
        v.kind = Kind::Float;
        v.f = sqlite3_column_double(st, 1);
        break;
      default: {
        v.kind = Kind::Text;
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
  if (error) *error = sqlite3_errmsg(s.db);
  out->clear();
  return false;
}

bool LocalSave::ReplaceAll(const std::vector<std::pair<std::string, Value>>& entries, std::string* error) {
  Store& s = Ready();
  CommitFrame();
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    Exec(s.db, "ROLLBACK");
    return false;
  };
  if (!Exec(s.db, "BEGIN IMMEDIATE")) {
    if (error) *error = sqlite3_errmsg(s.db);
    return false;
  }
  if (!Exec(s.db, "DELETE FROM prefs")) return fail(sqlite3_errmsg(s.db));
  for (const auto& [key, v] : entries) {
    sqlite3_bind_text(s.set, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    switch (v.kind) {
      case Kind::Int: sqlite3_bind_int64(s.set, 2, v.i); break;
      case Kind::Float: sqlite3_bind_double(s.set, 2, v.f); break;
      case Kind::Text: sqlite3_bind_text(s.set, 2, v.s.data(), static_cast<int>(v.s.size()), SQLITE_STATIC); break;
    }
    const int rc = sqlite3_step(s.set);
    sqlite3_reset(s.set);
    sqlite3_clear_bindings(s.set);
    if (rc != SQLITE_DONE) return fail("cannot write " + key + ": " + sqlite3_errmsg(s.db));
  }
  if (!Exec(s.db, "COMMIT")) return fail(sqlite3_errmsg(s.db));
  s.values.clear();
  std::string reloadError;
  LoadValues(s, &reloadError);
  CountCommit(s);
  return true;
}

bool LocalSave::IntegrityOk() {
  Store& s = Ready();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(s.db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) return false;
  bool ok = sqlite3_step(st) == SQLITE_ROW && std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
  sqlite3_finalize(st);
  return ok;
}

}  // namespace cw
