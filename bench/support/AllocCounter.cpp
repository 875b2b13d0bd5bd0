/*
 * Replaces the global operator new and delete with versions built on malloc and free, and wraps
 * SQLite's allocator, so that requests on the process's first thread raise an atomic counter. The
 * counters are not reset, so a caller reads one before and after its loop and subtracts. While
 * tracing is on, the counting path also prints a call stack. The SQLite wrapper goes in during
 * static initialisation, because sqlite3_config refuses these options once the library is
 * initialised.
 */
#include "support/AllocCounter.hpp"

#include <execinfo.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> g_allocations{0};
bool g_trace = false;
thread_local bool t_inTrace = false;

void Trace() {
  // An allocation made while a stack is being written would come back here through Count; the
  // per-thread flag ends that recursion.
  if (!g_trace || t_inTrace) return;
  t_inTrace = true;
  void* frames[24];
  const int n = backtrace(frames, 24);
  static const char kMark[] = "-- allocation\n";
  (void)!write(2, kMark, sizeof kMark - 1);
  backtrace_symbols_fd(frames, n, 2);  // writes without allocating
  t_inTrace = false;
}

// Frames run on the process's first thread; the save store's checkpoint thread copies its log
// back beside them and may grow SQLite's pool now and then, which no frame waits for.
thread_local int t_onGameThread = -1;
bool OnGameThread() {
  // On Linux the first thread's id equals the process id. The answer is cached per thread, so the
  // system calls run once.
  if (t_onGameThread < 0) t_onGameThread = ::gettid() == ::getpid() ? 1 : 0;
  return t_onGameThread == 1;
}

void Count() {
  if (!OnGameThread()) return;
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  Trace();
}

// SQLite's allocator, wrapped to count; installed before any benchmark opens a database.
std::atomic<std::uint64_t> g_sqliteAllocations{0};
sqlite3_mem_methods g_sqliteDefault{};
void* SqliteMalloc(int n) {
  if (OnGameThread()) {
    g_sqliteAllocations.fetch_add(1, std::memory_order_relaxed);
    Trace();
  }
  return g_sqliteDefault.xMalloc(n);
}
void* SqliteRealloc(void* p, int n) {
  if (OnGameThread()) {
    g_sqliteAllocations.fetch_add(1, std::memory_order_relaxed);
    Trace();
  }
  return g_sqliteDefault.xRealloc(p, n);
}
const bool g_sqliteCounted = [] {
  if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_sqliteDefault) != SQLITE_OK) return false;
  // Starting from a copy keeps the default free and size methods, which match the blocks the
  // wrappers get from the default allocator.
  sqlite3_mem_methods counted = g_sqliteDefault;
  counted.xMalloc = SqliteMalloc;
  counted.xRealloc = SqliteRealloc;
  return sqlite3_config(SQLITE_CONFIG_MALLOC, &counted) == SQLITE_OK;
}();
}  // namespace

std::uint64_t benchsupport::SqliteAllocationCount() {
  return g_sqliteCounted ? g_sqliteAllocations.load(std::memory_order_relaxed) : 0;
}

std::uint64_t benchsupport::AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

void benchsupport::TraceAllocations(bool on) {
  static const bool wanted = [] {
    const char* v = std::getenv("CW_ALLOC_TRACE");
    return v && v[0] == '1';
  }();
  if (on && wanted) {
    void* warm[2];
    backtrace(warm, 2);  // the first call loads the unwinder: not inside a traced allocation
  }
  g_trace = on && wanted;
}

void* operator new(std::size_t size) {
  Count();
  // malloc(0) may return null, which would look like exhaustion here, so an empty request takes
  // one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Forwarding counts an array allocation once, in the scalar form.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::align_val_t align) {
  Count();
  const auto a = static_cast<std::size_t>(align);
  // Rounds the size up to a multiple of the alignment for aligned_alloc: 100 bytes at 64 become
  // 163 / 64 * 64 = 128.
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
