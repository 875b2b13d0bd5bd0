#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/LocalSave.hpp"
#include "core/SqliteMemory.hpp"

namespace cw::sqlitemem {
namespace {

// The system heap as the pool sees it, counting the blocks it holds.
int g_live = 0;
void* CountedMalloc(int n) {
  ++g_live;
  return std::malloc(static_cast<std::size_t>(n));
}
void CountedFree(void* p) {
  --g_live;
  std::free(p);
}

class SizeClassPoolTest : public ::testing::Test {
 protected:
  void SetUp() override { g_live = 0; }
  SizeClassPool pool{Backing{CountedMalloc, CountedFree}};
};

TEST_F(SizeClassPoolTest, FreedBlocksAreHandedOutAgainBeforeTheSystemIsAsked) {
  std::vector<void*> blocks;
  for (int n : {24, 24, 100, 4200}) blocks.push_back(pool.Malloc(n));
  for (void* p : blocks) pool.Free(p);
  const auto asked = pool.BackingRequests();
  // The same sizes again, and sizes of the same classes: nothing new from the system.
  for (int round = 0; round < 3; ++round) {
    std::vector<void*> again;
    for (int n : {22, 24, 97, 4100}) again.push_back(pool.Malloc(n));
    for (void* p : again) pool.Free(p);
  }
  EXPECT_EQ(pool.BackingRequests(), asked);
  EXPECT_EQ(g_live, 4);
  pool.Release();
  EXPECT_EQ(g_live, 0);
  EXPECT_EQ(pool.FreeBytes(), 0u);
}

TEST_F(SizeClassPoolTest, BlocksAreAlignedAndAtLeastAsLargeAsAskedWithLittleWaste) {
  for (int n : {1, 8, 16, 17, 20, 21, 28, 29, 32, 33, 100, 255, 256, 257, 4096, 4104, 65537,
                static_cast<int>(kMaxPooledBytes)}) {
    void* p = pool.Malloc(n);
    ASSERT_NE(p, nullptr) << n;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u) << n;
    EXPECT_EQ(pool.Size(p), SizeClassPool::RoundUp(n)) << n;
    EXPECT_GE(pool.Size(p), n) << n;
    EXPECT_LE(pool.Size(p), std::max(16, n + n / 4)) << n;
    std::memset(p, 0xab, static_cast<std::size_t>(pool.Size(p)));  // the whole size is usable
    pool.Free(p);
  }
}

TEST_F(SizeClassPoolTest, ReallocKeepsTheBlockInItsClassAndTheContentsAcrossClasses) {
  auto* p = static_cast<char*>(pool.Malloc(33));  // class of 40 bytes
  std::memcpy(p, "0123456789abcdefghijklmnopqrstuvwxyz!", 38);
  EXPECT_EQ(pool.Realloc(p, 40), p);
  EXPECT_EQ(pool.Realloc(p, 34), p);

  auto* grown = static_cast<char*>(pool.Realloc(p, 300));
  ASSERT_NE(grown, p);
  EXPECT_EQ(std::memcmp(grown, "0123456789abcdefghijklmnopqrstuvwxyz!", 38), 0);
  EXPECT_GE(pool.Size(grown), 300);
  void* reused = pool.Malloc(35);
  EXPECT_EQ(reused, p);  // the old block went back to its free list
  pool.Free(reused);

  auto* shrunk = static_cast<char*>(pool.Realloc(grown, 10));
  EXPECT_EQ(std::memcmp(shrunk, "0123456789", 10), 0);
  EXPECT_EQ(pool.Size(shrunk), 16);
  pool.Free(shrunk);
  void* fresh = pool.Realloc(nullptr, 12);  // null is a plain malloc
  EXPECT_EQ(fresh, shrunk);
  pool.Free(fresh);
}

TEST_F(SizeClassPoolTest, BlocksAboveThePooledSizesGoStraightBackToTheSystem) {
  const int big = static_cast<int>(kMaxPooledBytes) + 1;
  void* p = pool.Malloc(big);
  EXPECT_EQ(pool.Size(p), big);
  EXPECT_EQ(g_live, 1);
  pool.Free(p);
  EXPECT_EQ(g_live, 0);

  // Growing a pooled block past the classes, and shrinking it back.
  auto* q = static_cast<char*>(pool.Malloc(1000));
  q[999] = 'x';
  auto* r = static_cast<char*>(pool.Realloc(q, big));
  EXPECT_EQ(r[999], 'x');
  EXPECT_EQ(pool.Size(r), big);
  auto* s = static_cast<char*>(pool.Realloc(r, 1000));
  EXPECT_EQ(s, q);  // the pooled block of that class, reused
  EXPECT_EQ(s[999], 'x');
  pool.Free(s);
  pool.Release();
  EXPECT_EQ(g_live, 0);
}

TEST(SqliteMemoryInstall, TheSaveStoreRunsOnThePool) {
  LocalSave::OpenInMemory();
  EXPECT_TRUE(Installed());
  EXPECT_TRUE(Install());  // later calls report the pool in place
  LocalSave::SetString("POOL_TEXT", std::string(5000, 'p'));
  LocalSave::SetInt("POOL_INT", 7);
  EXPECT_EQ(LocalSave::GetString("POOL_TEXT", ""), std::string(5000, 'p'));
  ASSERT_EQ(LocalSave::Entries().size(), 2u);
  LocalSave::Close();
}

}  // namespace
}  // namespace cw::sqlitemem
