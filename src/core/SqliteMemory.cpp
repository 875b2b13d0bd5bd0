/*
 * Serves SQLite's allocations from per-class free lists and falls back on the memory methods
 * SQLite had before. Install saves those methods in g_system, then registers the Pool* functions,
 * which forward to one process-wide SizeClassPool. Each block carries a header naming its class,
 * so Free, Size and Realloc need just the pointer. SQLite's own init and shutdown calls still
 * reach the saved methods.
 */
#include "core/SqliteMemory.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace cw::sqlitemem {

// Before each block: its class (or kUnpooled and the asked size). Eight bytes keep the block
// 8-byte aligned on top of the backing allocator's alignment.
struct SizeClassPool::Header {
  std::uint32_t cls;
  std::uint32_t unpooledBytes;
};

// Rounds up to the next quarter step between two powers of two. For 33 bytes: e = 5, step = 8, q =
// (1 + 7) / 8 = 1, so class 5, which ClassSize turns into 32 + 8 = 40. An exact power stays put:
// 32 gives e = 4, q = 4, class 4, size 32.
int SizeClassPool::ClassOf(std::size_t bytes) {
  if (bytes <= 16) return 0;
  const int e = std::bit_width(bytes - 1) - 1;  // 2^e < bytes <= 2^(e+1), e >= 4
  const std::size_t step = std::size_t{1} << (e - 2);
  const auto q = static_cast<int>((bytes - (std::size_t{1} << e) + step - 1) / step);  // 1..4
  return (e - 4) * 4 + q;
}

std::size_t SizeClassPool::ClassSize(int cls) {
  const int e = 4 + cls / 4;
  return (std::size_t{1} << e) + static_cast<std::size_t>(cls % 4) * (std::size_t{1} << (e - 2));
}

void* SizeClassPool::Malloc(int bytes) {
  if (bytes <= 0) return nullptr;
  const auto n = static_cast<std::size_t>(bytes);
  std::lock_guard lock(mutex_);
  if (n > kMaxPooledBytes) {
    ++backingRequests_;
    auto* h = static_cast<Header*>(backing_.malloc(static_cast<int>(n + sizeof(Header))));
    if (!h) return nullptr;
    *h = {kUnpooled, static_cast<std::uint32_t>(n)};
    return h + 1;
  }
  const int cls = ClassOf(n);
  if (FreeBlock* b = free_[cls]) {
    free_[cls] = b->next;
    freeBytes_ -= ClassSize(cls);
    return b;
  }
  ++backingRequests_;
  auto* h = static_cast<Header*>(backing_.malloc(static_cast<int>(ClassSize(cls) + sizeof(Header))));
  if (!h) return nullptr;
  *h = {static_cast<std::uint32_t>(cls), 0};
  return h + 1;
}

void SizeClassPool::Free(void* p) {
  if (!p) return;
  Header* h = static_cast<Header*>(p) - 1;
  std::lock_guard lock(mutex_);
  if (h->cls == kUnpooled) {
    backing_.free(h);
    return;
  }
  // The list link overwrites the start of the caller's bytes, which the 16-byte minimum class has
  // room for. The header in front stays intact, so Malloc can hand the block out again without
  // rewriting it.
  auto* b = static_cast<FreeBlock*>(p);
  b->next = free_[h->cls];
  free_[h->cls] = b;
  freeBytes_ += ClassSize(static_cast<int>(h->cls));
}

void* SizeClassPool::Realloc(void* p, int bytes) {
  if (!p) return Malloc(bytes);
  if (bytes <= 0) return nullptr;
  const Header* h = static_cast<Header*>(p) - 1;
  const auto n = static_cast<std::size_t>(bytes);
  // A 36-byte block resized to 40 stays in class 5 and keeps its address; at 41 it needs class 6
  // (48 bytes) and moves. Shrinking into a lower class moves it too.
  if (h->cls != kUnpooled && n <= kMaxPooledBytes && ClassOf(n) == static_cast<int>(h->cls)) return p;
  // No lock is held here: Malloc and Free each take the mutex, which is not recursive.
  void* q = Malloc(bytes);
  if (!q) return nullptr;
  std::memcpy(q, p, std::min(n, static_cast<std::size_t>(Size(p))));
  Free(p);
  return q;
}

int SizeClassPool::Size(void* p) const {
  const Header* h = static_cast<Header*>(p) - 1;
  return static_cast<int>(h->cls == kUnpooled ? h->unpooledBytes : ClassSize(static_cast<int>(h->cls)));
}

int SizeClassPool::RoundUp(int bytes) {
  const auto n = static_cast<std::size_t>(bytes > 0 ? bytes : 1);
  return static_cast<int>(n > kMaxPooledBytes ? n : ClassSize(ClassOf(n)));
}

void SizeClassPool::Release() {
  std::lock_guard lock(mutex_);
  for (FreeBlock*& head : free_) {
    while (head) {
      // Read before the free, because the link lives inside the block being given back.
      FreeBlock* next = head->next;
      backing_.free(reinterpret_cast<Header*>(head) - 1);
      head = next;
    }
  }
  freeBytes_ = 0;
}

std::uint64_t SizeClassPool::BackingRequests() const {
  std::lock_guard lock(mutex_);
  return backingRequests_;
}

std::size_t SizeClassPool::FreeBytes() const {
  std::lock_guard lock(mutex_);
  return freeBytes_;
}

namespace {
// SQLite's methods as they were before Install: the pool's backing.
sqlite3_mem_methods g_system{};
bool g_installed = false;

void* SystemMalloc(int n) { return g_system.xMalloc(n); }
void SystemFree(void* p) { g_system.xFree(p); }

SizeClassPool& ThePool() {
  // Never destroyed: SQLite may free into it during static destruction.
  static auto* pool = new SizeClassPool(Backing{SystemMalloc, SystemFree});
  return *pool;
}

void* PoolMalloc(int n) { return ThePool().Malloc(n); }
void PoolFree(void* p) { ThePool().Free(p); }
void* PoolRealloc(void* p, int n) { return ThePool().Realloc(p, n); }
int PoolSize(void* p) { return ThePool().Size(p); }
int PoolRoundUp(int n) { return SizeClassPool::RoundUp(n); }
int PoolInit(void*) { return g_system.xInit ? g_system.xInit(g_system.pAppData) : SQLITE_OK; }
void PoolShutdown(void*) {
  // Has to come before xShutdown, since the free blocks go back through the saved xFree.
  ThePool().Release();  // SQLite has freed everything it held
  if (g_system.xShutdown) g_system.xShutdown(g_system.pAppData);
}
}  // namespace

bool Install() {
  // Without this check a second call would fetch the pool's own methods into g_system, and the
  // pool would then call itself for backing memory.
  if (g_installed) return true;
  sqlite3_mem_methods system{};
  if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &system) != SQLITE_OK) return false;
  // Saved before the pool is registered, because PoolInit and the backing functions read g_system.
  g_system = system;
  ThePool();
  sqlite3_mem_methods pooled{PoolMalloc, PoolFree, PoolRealloc, PoolSize, PoolRoundUp, PoolInit, PoolShutdown, nullptr};
  g_installed = sqlite3_config(SQLITE_CONFIG_MALLOC, &pooled) == SQLITE_OK;
  return g_installed;
}

bool Installed() { return g_installed; }

}  // namespace cw::sqlitemem
