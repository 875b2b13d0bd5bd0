#include "core/LocalSave.hpp"

#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/log/Log.hpp"

namespace cw {
namespace {

// One store, with its prepared statements kept for the life of the connection.
struct Store {
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* set = nullptr;
  sqlite3_stmt* has = nullptr;

  ~Store() { Close(); }
  void Close() {
    for (sqlite3_stmt** s : {&get, &set, &has}) {
      if (*s) sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }
};

Store& TheStore() {
  static Store store;
  return store;
}

std::uint64_t g_commits = 0;

bool Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    eng::log::Error(std::string("LocalSave: ") + (err ? err : "sqlite error") + " in " + sql);
    sqlite3_free(err);
    return false;
  }
  return true;
}

bool Prepare(Store& s) {
  // No declared type on value: SQLite keeps each value's own storage class (INTEGER, REAL, TEXT).
  if (!Exec(s.db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID")) return false;
  return sqlite3_prepare_v3(s.db, "SELECT value FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &s.get, nullptr) ==
             SQLITE_OK &&
         sqlite3_prepare_v3(s.db, "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                            -1, SQLITE_PREPARE_PERSISTENT, &s.set, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v3(s.db, "SELECT 1 FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &s.has, nullptr) == SQLITE_OK;
}

bool OpenAt(const std::string& target, bool file, LocalSave::Journal journal = LocalSave::Journal::Wal) {
  Store& s = TheStore();
  s.Close();
  if (sqlite3_open_v2(target.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    eng::log::Error("LocalSave: cannot open " + target + ": " + (s.db ? sqlite3_errmsg(s.db) : "out of memory"));
    s.Close();
    return false;
  }
  sqlite3_busy_timeout(s.db, 2000);
  // WAL + NORMAL: each commit reaches the OS before the call returns, which is what survives a
  // killed process; only a power cut could cost the last commits.
  // Rollback (for the browser): the journal is deleted at each commit, so only save.db changes.
  const char* mode = journal == LocalSave::Journal::Wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE";
  if (file && !(Exec(s.db, mode) && Exec(s.db, "PRAGMA synchronous=NORMAL"))) {
    s.Close();
    return false;
  }
  if (!Prepare(s)) {
    s.Close();
    return false;
  }
  return true;
}

Store& Ready() {
  Store& s = TheStore();
  if (!s.db) OpenAt(":memory:", false);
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

// Runs `use` with the statement positioned on the value of `key`; false when the key is absent.
template <class Fn>
bool WithValue(std::string_view key, Fn&& use) {
  Store& s = Ready();
  if (!s.get) return false;
  sqlite3_bind_text(s.get, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  const bool found = sqlite3_step(s.get) == SQLITE_ROW;
  if (found) use(s.get);
  sqlite3_reset(s.get);
  sqlite3_clear_bindings(s.get);
  return found;
}

void WrongKind(std::string_view key, int stored, const char* wanted) {
  eng::log::Error("LocalSave: key " + std::string(key) + " holds a " + KindName(stored) + " value, not " + wanted);
}

template <class Bind>
void Write(std::string_view key, Bind&& bind) {
  Store& s = Ready();
  if (!s.set) return;
  sqlite3_bind_text(s.set, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  bind(s.set);
  if (sqlite3_step(s.set) != SQLITE_DONE) eng::log::Error("LocalSave: cannot write " + std::string(key) + ": " + sqlite3_errmsg(s.db));
  else ++g_commits;
  sqlite3_reset(s.set);
  sqlite3_clear_bindings(s.set);
}

}  // namespace

bool LocalSave::Open(const std::filesystem::path& file, Journal journal) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (OpenAt(file.string(), true, journal)) return true;
  OpenInMemory();
  return false;
}

void LocalSave::OpenInMemory() { OpenAt(":memory:", false); }
void LocalSave::Close() { TheStore().Close(); }

int LocalSave::GetInt(std::string_view key, int defaultValue) {
  int out = defaultValue;
  WithValue(key, [&](sqlite3_stmt* st) {
    const int type = sqlite3_column_type(st, 0);
    if (type != SQLITE_INTEGER) {
      WrongKind(key, type, "int");
      return;
    }
    const sqlite3_int64 v = sqlite3_column_int64(st, 0);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
      eng::log::Error("LocalSave: key " + std::string(key) + " holds " + std::to_string(v) + ", outside 32 bits");
      return;
    }
    out = static_cast<int>(v);
  });
  return out;
}

void LocalSave::SetInt(std::string_view key, int value) {
  Write(key, [&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 2, value); });
}

float LocalSave::GetFloat(std::string_view key, float defaultValue) {
  float out = defaultValue;
  WithValue(key, [&](sqlite3_stmt* st) {
    const int type = sqlite3_column_type(st, 0);
    if (type != SQLITE_FLOAT) {
      WrongKind(key, type, "float");
      return;
    }
    out = static_cast<float>(sqlite3_column_double(st, 0));
  });
  return out;
}

void LocalSave::SetFloat(std::string_view key, float value) {
  Write(key, [&](sqlite3_stmt* st) { sqlite3_bind_double(st, 2, static_cast<double>(value)); });
}

std::string LocalSave::GetString(std::string_view key, std::string_view defaultValue) {
  std::string out(defaultValue);
  WithValue(key, [&](sqlite3_stmt* st) {
    const int type = sqlite3_column_type(st, 0);
    if (type != SQLITE_TEXT) {
      WrongKind(key, type, "text");
      return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    out.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
  });
  return out;
}

void LocalSave::SetString(std::string_view key, std::string_view value) {
  Write(key, [&](sqlite3_stmt* st) { sqlite3_bind_text(st, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC); });
}

bool LocalSave::GetBool(std::string_view key, bool defaultValue) {
  if (!HasKey(key)) return defaultValue;
  // A value of the wrong kind logs and reads as the default.
  const int sentinel = defaultValue ? 1 : 0;
  return GetInt(key, sentinel) == 1;
}

void LocalSave::SetBool(std::string_view key, bool value) { SetInt(key, value ? 1 : 0); }

bool LocalSave::HasKey(std::string_view key) {
  Store& s = Ready();
  if (!s.has) return false;
  sqlite3_bind_text(s.has, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  const bool found = sqlite3_step(s.has) == SQLITE_ROW;
  sqlite3_reset(s.has);
  sqlite3_clear_bindings(s.has);
  return found;
}

void LocalSave::DeleteAll() {
  if (Exec(Ready().db, "DELETE FROM prefs")) ++g_commits;
}

std::uint64_t LocalSave::CommitCount() { return g_commits; }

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
  Store& s = Ready();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(s.db, "SELECT key, value FROM prefs ORDER BY key", -1, &st, nullptr) != SQLITE_OK) return out;
  while (sqlite3_step(st) == SQLITE_ROW) {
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
    out.emplace_back(std::string(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0))), std::move(v));
  }
  sqlite3_finalize(st);
  return out;
}

bool LocalSave::ReplaceAll(const std::vector<std::pair<std::string, Value>>& entries, std::string* error) {
  Store& s = Ready();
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
  ++g_commits;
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
