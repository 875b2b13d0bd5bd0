#include "core/LocalSave.hpp"

#include <chrono>
#include <functional>
#include <map>

#include "core/Notices.hpp"
#include "platform/log/Log.hpp"

namespace cw {
namespace {

struct Entry {
  SaveValue value;
  bool pending = false;  // changed since the last successful commit
};
using Values = std::map<std::string, Entry, std::less<>>;

// The process's store and the values the game holds. Every change not yet committed is listed in
// `pending` (map nodes do not move), so a commit writes just those, and a failed one keeps them.
struct Facade {
  SaveStore store;
  Values values;
  std::vector<Values::value_type*> pending;
  bool grouping = false;
  bool failing = false;     // the last commit failed: a notice is up, later ones retry
  int retryIn = 0;          // commits to let pass before the next try
  int retryGap = 0;         // grows after each failure, up to kMaxRetryGap
  std::int64_t failures = 0;

  void Reset() {
    store.Close();
    values.clear();
    pending.clear();
    pending.reserve(256);
    grouping = failing = false;
    retryIn = retryGap = 0;
    failures = 0;
  }
};
// About a second of frames between tries on a disk that stays full.
constexpr int kMaxRetryGap = 64;

Facade& The() {
  static Facade f;
  return f;
}

Facade& Ready() {
  Facade& f = The();
  if (!f.store.IsOpen()) {
    std::string ignored;
    f.store.Open(SaveStore::kMemory, SaveStore::Journal::Wal, SaveStore::Access::ReadWrite, &ignored);
  }
  return f;
}

// Why progress is not kept, as the player is told: plain words and what to do. The details, with
// the file's place, go to the log line written just before.
enum class NotKept {
  ReadOnly,    // the store or its folder may not be written: this run plays from memory
  CannotOpen,  // no store could be opened: this run plays from memory
  CannotWrite  // a commit failed (a full disk): later commits keep trying
};
void PostNotKept(NotKept why) {
  switch (why) {
    case NotKept::ReadOnly: notices::PostKey("notice.save_read_only"); return;
    case NotKept::CannotOpen: notices::PostKey("notice.save_unavailable"); return;
    case NotKept::CannotWrite: notices::PostKey("notice.save_failing"); return;
  }
}

bool Load(Facade& f, std::string* error) {
  SaveEntries rows;
  if (!f.store.ReadAll(&rows, error)) return false;
  f.values.clear();
  f.pending.clear();
  for (auto& [key, v] : rows) f.values.emplace(std::move(key), Entry{std::move(v), false});
  return true;
}

const char* KindName(SaveValue::Kind kind) {
  switch (kind) {
    case SaveValue::Kind::Int: return "int";
    case SaveValue::Kind::Float: return "float";
    case SaveValue::Kind::Text: return "text";
  }
  return "other";
}

const SaveValue* Find(std::string_view key, SaveValue::Kind wanted) {
  Facade& f = Ready();
  const auto it = f.values.find(key);
  if (it == f.values.end()) return nullptr;
  if (it->second.value.kind != wanted) {
    eng::log::Error("LocalSave: key " + std::string(key) + " holds a " + KindName(it->second.value.kind) + " value, not " + KindName(wanted));
    return nullptr;
  }
  return &it->second.value;
}

// Takes the value into memory and lists it for the next commit; outside frames that is now.
void Write(std::string_view key, const SaveValueView& v) {
  Facade& f = Ready();
  auto it = f.values.find(key);
  if (it != f.values.end()) {
    const SaveValue& old = it->second.value;
    if (old.kind == v.kind && ((v.kind == SaveValue::Kind::Int && old.i == v.i) || (v.kind == SaveValue::Kind::Float && old.f == v.f) ||
                               (v.kind == SaveValue::Kind::Text && old.s == v.s)))
      return;
  } else {
    it = f.values.emplace(std::string(key), Entry{}).first;
  }
  SaveValue& stored = it->second.value;
  stored.kind = v.kind;
  stored.i = v.i;
  stored.f = v.f;
  stored.s.assign(v.s);  // in place: rewriting a key reuses its storage
  if (!it->second.pending) {
    it->second.pending = true;
    f.pending.push_back(&*it);
  }
  if (!f.grouping) LocalSave::CommitFrame();
}

std::string Now() {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// Moves a broken store and its journals aside together, so a fresh store does not replay a
// journal of the broken one. The new name, or empty (and `error`) when the move failed.
std::string MoveAside(const std::filesystem::path& file, std::string* error) {
  const std::string aside = file.string() + ".broken-" + Now();
  std::error_code ec;
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    *error = "cannot move it aside: " + ec.message();
    return {};
  }
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::error_code ignore;
    if (std::filesystem::exists(file.string() + suffix, ignore)) std::filesystem::rename(file.string() + suffix, aside + suffix, ignore);
  }
  return aside;
}

}  // namespace

bool LocalSave::Open(const std::filesystem::path& file) {
  std::string error;
  const OpenResult r = OpenChecked(file, &error);
  if (r == OpenResult::Ok) return true;
  eng::log::Error("LocalSave: cannot open " + file.string() + " for writing: " + (error.empty() ? "it is read-only" : error));
  if (r != OpenResult::ReadOnly) OpenInMemory();
  return false;
}

LocalSave::OpenResult LocalSave::OpenChecked(const std::filesystem::path& file, std::string* error, Journal journal) {
  std::string ignored;
  if (!error) error = &ignored;
  Facade& f = The();
  f.Reset();
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  OpenResult r = f.store.Open(file.string(), journal, SaveStore::Access::ReadWrite, error);
  if ((r == OpenResult::Ok || r == OpenResult::ReadOnly) && !Load(f, error)) {
    f.store.Close();
    r = OpenResult::Broken;
  }
  return r;
}

LocalSave::OpenResult LocalSave::OpenForGame(const std::filesystem::path& file, Journal journal) {
  std::string error;
  const OpenResult r = OpenChecked(file, &error, journal);
  if (r == OpenResult::Ok) return r;
  if (r == OpenResult::ReadOnly) {
    // The stored progress plays on from memory; nothing is written.
    eng::log::Error("LocalSave: " + file.string() + " is read-only; progress is played from memory and not kept");
    PostNotKept(NotKept::ReadOnly);
    return r;
  }
  eng::log::Error("LocalSave: cannot open " + file.string() + ": " + error);
  if (r == OpenResult::Broken) {
    const std::string aside = MoveAside(file, &error);
    if (!aside.empty() && OpenChecked(file, &error, journal) == OpenResult::Ok) {
      eng::log::Error("LocalSave: the unreadable store was moved to " + aside + "; a new one was started");
      notices::PostKey("notice.save_broken");  // the file's place is in the log line above
      return r;
    }
  }
  OpenInMemory();
  const std::string why = r == OpenResult::Foreign ? file.filename().string() + " is not a Carworks save store" : error;
  eng::log::Error("LocalSave: " + why);
  PostNotKept(NotKept::CannotOpen);
  return r;
}

void LocalSave::OpenInMemory() {
  Facade& f = The();
  f.Reset();
  std::string ignored;
  f.store.Open(SaveStore::kMemory, SaveStore::Journal::Wal, SaveStore::Access::ReadWrite, &ignored);
}

void LocalSave::Close() {
  Facade& f = The();
  if (f.store.IsOpen() && !f.store.IsReadOnly()) {
    f.retryIn = 0;  // the last chance: no waiting
    CommitFrame();
    if (!f.pending.empty() && f.store.IsFile())
      eng::log::Error("LocalSave: " + std::to_string(f.pending.size()) + " changed keys could not be saved");
  }
  if (f.store.IsFile() && f.store.Commits() > 0) eng::log::Info("LocalSave: " + std::to_string(f.store.Commits()) + " transactions committed");
  f.Reset();
}

void LocalSave::SetFrameGrouping(bool on) {
  if (!on) CommitFrame();
  The().grouping = on;
}

bool LocalSave::CommitFrame() {
  Facade& f = The();
  if (f.pending.empty()) return true;
  if (!f.store.IsOpen() || f.store.IsReadOnly()) {
    // Nothing can be written: the values stay in memory only.
    for (auto* e : f.pending) e->second.pending = false;
    f.pending.clear();
    return false;
  }
  if (f.retryIn > 0) {
    --f.retryIn;
    return false;
  }
  std::string error;
  bool ok = f.store.Begin(&error);
  for (std::size_t i = 0; ok && i < f.pending.size(); ++i) ok = f.store.Put(f.pending[i]->first, SaveValueView::Of(f.pending[i]->second.value), &error);
  ok = ok && f.store.Commit(&error);
  if (!ok) {
    f.store.Rollback();
    ++f.failures;
    if (!f.failing) {
      eng::log::Error("LocalSave: " + error);
      PostNotKept(NotKept::CannotWrite);
      // Later tries must not stall a frame waiting on a lock.
      f.store.StopWaiting();
    }
    f.failing = true;
    f.retryGap = f.retryGap == 0 ? 1 : std::min(kMaxRetryGap, f.retryGap * 2);
    f.retryIn = f.retryGap;
    return false;
  }
  for (auto* e : f.pending) e->second.pending = false;
  f.pending.clear();
  if (f.failing) {
    eng::log::Info("LocalSave: progress is saved again after " + std::to_string(f.failures) + " failed commits");
    notices::PostKey("notice.save_back");
    f.failing = false;
    f.retryGap = 0;
  }
  return true;
}

bool LocalSave::CommitAndCheckpoint() {
  const bool ok = CommitFrame();
  Facade& f = The();
  if (f.store.IsOpen() && !f.store.IsReadOnly()) f.store.Checkpoint();
  return ok;
}

void LocalSave::SettleLog() { The().store.SettleLog(); }

std::int64_t LocalSave::CommittedTransactions() { return The().store.Commits(); }

bool LocalSave::Keeping() {
  const Facade& f = The();
  return f.store.IsFile() && !f.store.IsReadOnly() && !f.failing;
}

int LocalSave::GetInt(std::string_view key, int defaultValue) {
  const SaveValue* v = Find(key, Kind::Int);
  if (!v) return defaultValue;
  if (v->i < std::numeric_limits<int>::min() || v->i > std::numeric_limits<int>::max()) {
    eng::log::Error("LocalSave: key " + std::string(key) + " holds " + std::to_string(v->i) + ", outside 32 bits");
    return defaultValue;
  }
  return static_cast<int>(v->i);
}

void LocalSave::SetInt(std::string_view key, int value) { Write(key, SaveValueView{Kind::Int, value, 0.0, {}}); }

float LocalSave::GetFloat(std::string_view key, float defaultValue) {
  const SaveValue* v = Find(key, Kind::Float);
  return v ? static_cast<float>(v->f) : defaultValue;
}

void LocalSave::SetFloat(std::string_view key, float value) { Write(key, SaveValueView{Kind::Float, 0, static_cast<double>(value), {}}); }

std::string LocalSave::GetString(std::string_view key, std::string_view defaultValue) {
  const SaveValue* v = Find(key, Kind::Text);
  return v ? v->s : std::string(defaultValue);
}

void LocalSave::SetString(std::string_view key, std::string_view value) { Write(key, SaveValueView{Kind::Text, 0, 0.0, value}); }

bool LocalSave::GetBool(std::string_view key, bool defaultValue) {
  if (!HasKey(key)) return defaultValue;
  // A value of the wrong kind logs and reads as the default.
  return GetInt(key, defaultValue ? 1 : 0) == 1;
}

void LocalSave::SetBool(std::string_view key, bool value) { SetInt(key, value ? 1 : 0); }

bool LocalSave::HasKey(std::string_view key) {
  const Facade& f = Ready();
  return f.values.find(key) != f.values.end();
}

std::string& LocalSave::ListText() {
  static std::string text;
  return text;
}

bool LocalSave::ReadList(std::string_view key, std::int64_t min, std::int64_t max, std::vector<std::int64_t>& out) {
  const SaveValue* v = Find(key, Kind::Text);
  if (!v || v->s.empty()) return false;
  if (savelist::Parse(v->s, min, max, out)) return true;
  eng::log::Error("LocalSave: key " + std::string(key) + " does not hold a list: " + v->s);
  return false;
}

bool LocalSave::DeleteAll(std::string* error) { return ReplaceAll({}, error); }

SaveEntries LocalSave::Entries() {
  SaveEntries out;
  const Facade& f = Ready();
  out.reserve(f.values.size());
  for (const auto& [key, e] : f.values) out.emplace_back(key, e.value);
  return out;
}

bool LocalSave::ReplaceAll(const SaveEntries& entries, std::string* error) {
  Facade& f = Ready();
  CommitFrame();
  if (!f.store.ReplaceAll(entries, error)) return false;
  std::string reloadError;
  if (!Load(f, &reloadError)) eng::log::Error("LocalSave: cannot read the store back: " + reloadError);
  return true;
}

bool LocalSave::IntegrityOk() { return Ready().store.IntegrityOk(); }

}  // namespace cw
