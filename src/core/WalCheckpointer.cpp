#include "core/WalCheckpointer.hpp"

#include <sqlite3.h>

namespace cw {

namespace {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreads = false;
#else
constexpr bool kThreads = true;
#endif
}  // namespace

bool WalCheckpointer::Start(const std::string& file, const char* vfs, std::string* error) {
  Stop();
  if (!kThreads) {
    if (error) *error = "this build has no threads";
    return false;
  }
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
  if (sqlite3_open_v2(file.c_str(), &db_, flags, vfs) != SQLITE_OK) {
    if (error) *error = db_ ? sqlite3_errmsg(db_) : "cannot open a second connection";
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return false;
  }
  // Its own log hook would be SQLite's automatic checkpoint: this connection never writes rows,
  // but it must not checkpoint on its own terms either.
  sqlite3_wal_autocheckpoint(db_, 0);
  // A connection finds the log at its first read; until then a checkpoint on it does nothing.
  if (sqlite3_exec(db_, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK) {
    if (error) *error = sqlite3_errmsg(db_);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return false;
  }
  stopping_ = requested_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void WalCheckpointer::Stop() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  busy_.store(false, std::memory_order_release);
}

void WalCheckpointer::Request() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    requested_ = true;
    busy_.store(true, std::memory_order_release);
  }
  wake_.notify_one();
}

void WalCheckpointer::Wait() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !busy_.load(std::memory_order_acquire) || !thread_.joinable(); });
}

WalCheckpointer::Result WalCheckpointer::Last() const {
  std::lock_guard lock(mutex_);
  return last_;
}

void WalCheckpointer::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return requested_ || stopping_; });
    if (stopping_) break;
    requested_ = false;
    lock.unlock();
    Result r;
    r.rc = sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, &r.logFrames, &r.copiedFrames);
    lock.lock();
    last_ = r;
    done_.fetch_add(1, std::memory_order_acq_rel);
    // A request that came in during this one is served by the next turn.
    if (!requested_) {
      busy_.store(false, std::memory_order_release);
      idle_.notify_all();
    }
  }
  busy_.store(false, std::memory_order_release);
  idle_.notify_all();
}

}  // namespace cw
