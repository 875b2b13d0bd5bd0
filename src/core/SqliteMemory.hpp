#pragma once
// SQLite's memory, kept for reuse: a size-class free-list allocator that SQLite is given at
// start-up, so the save store's writes of a running game stop asking the system heap for memory
// (Debian's SQLite is built without lookaside and without its own heap allocators).
//
// Contract of the pool (the rules SQLite's memory methods must keep):
// - Every block is 8-byte aligned and at least as large as asked; Size() gives its usable size,
//   which is what RoundUp() said it would be.
// - A freed block goes on the free list of its size class and is handed out again before the
//   backing allocator is asked for a new one. Blocks are never returned to the backing allocator
//   before Release(): the pool holds SQLite's peak use (a few hundred KiB for the save store).
// - Requests above kMaxPooledBytes go to the backing allocator every time and go back on Free.
// - Thread-safe (one lock); the backing allocator is only called with the lock held.
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace cw::sqlitemem {

/// Where the pool gets its blocks: the system heap as SQLite had it (so a counting wrapper
/// installed before still sees every request that reaches the system).
struct Backing {
  void* (*malloc)(int bytes) = nullptr;  ///< null when out of memory
  void (*free)(void* p) = nullptr;
};

/// Block sizes are 16 bytes, then four classes per doubling (16, 20, 24, 28, 32, 40, ...), so a
/// block wastes at most a fifth of its size. Classes stop at this size (bytes).
constexpr std::size_t kMaxPooledBytes = std::size_t{1} << 20;

class SizeClassPool {
 public:
  explicit SizeClassPool(Backing backing) : backing_(backing) {}
  ~SizeClassPool() { Release(); }
  SizeClassPool(const SizeClassPool&) = delete;
  SizeClassPool& operator=(const SizeClassPool&) = delete;

  /// A block of at least `bytes` (> 0); null when the backing allocator has none.
  void* Malloc(int bytes);
  /// Gives `p` (from Malloc/Realloc, or null) back to its free list.
  void Free(void* p);
  /// `p` resized to at least `bytes` (> 0), the contents kept up to the smaller size: the same
  /// pointer when the new size falls in the block's class, else a new block (and `p` freed).
  /// Null when out of memory, `p` then left as it was.
  void* Realloc(void* p, int bytes);
  /// Usable size of the block `p` (bytes, the size of its class).
  int Size(void* p) const;
  /// The size Malloc(bytes) gives.
  static int RoundUp(int bytes);

  /// Returns every free block to the backing allocator (blocks in use stay valid).
  void Release();
  /// Blocks asked of the backing allocator so far (diagnostics and tests).
  std::uint64_t BackingRequests() const;
  /// Bytes held on the free lists.
  std::size_t FreeBytes() const;

 private:
  static constexpr int kClasses = 65;  // 16 B .. kMaxPooledBytes
  static constexpr std::uint32_t kUnpooled = 0xffffffffu;
  struct Header;
  struct FreeBlock {
    FreeBlock* next;
  };
  static int ClassOf(std::size_t bytes);
  static std::size_t ClassSize(int cls);

  Backing backing_;
  mutable std::mutex mutex_;
  FreeBlock* free_[kClasses] = {};
  std::uint64_t backingRequests_ = 0;
  std::size_t freeBytes_ = 0;
};

/// Makes SQLite take its memory from one process-wide pool backed by the memory methods SQLite
/// had until now. Must run before SQLite initializes (before the first connection opens); false
/// (and nothing changes) when SQLite is already initialized or refuses. Later calls return
/// whether the pool is in place.
bool Install();
/// True once Install succeeded.
bool Installed();

}  // namespace cw::sqlitemem
