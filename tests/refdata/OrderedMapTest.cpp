// The row maps: file order, first-wins and replace-in-place, look-up after growth.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "refdata/OrderedMap.hpp"

namespace {

TEST(OrderedMapTest, KeepsInsertionOrderThroughGrowthAndReplacement) {
  // Multiples of 4096 collide in the low bits of an identity hash; they must still all be found.
  cw::OrderedMap<int, int> map;
  constexpr int kCount = 5000;
  for (int i = 0; i < kCount; ++i) ASSERT_TRUE(map.try_add(i * 4096, i));
  EXPECT_FALSE(map.try_add(4096, -1));
  map.insert_or_assign(8192, 99);
  map.insert_or_assign(-7, 7);

  ASSERT_EQ(map.size(), static_cast<std::size_t>(kCount + 1));
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(map.at_index(static_cast<std::size_t>(i)).first, i * 4096);
    ASSERT_NE(map.find(i * 4096), nullptr);
  }
  EXPECT_EQ(*map.find(4096), 1);
  EXPECT_EQ(*map.find(8192), 99);
  EXPECT_EQ(map.at_index(kCount).first, -7);
  EXPECT_EQ(map.find(3), nullptr);
  EXPECT_FALSE(map.contains(4095));
}

TEST(OrderedMapTest, TextKeysAreFoundByViewAndClearForgetsThem) {
  cw::OrderedMap<std::string, int> map;
  map.reserve(3);
  EXPECT_TRUE(map.try_add("1001", 1));
  EXPECT_TRUE(map.try_add("1001 ", 2));  // keys are the first cell as written
  EXPECT_FALSE(map.try_add("1001", 3));
  ASSERT_NE(map.find(std::string_view("1001 ")), nullptr);
  EXPECT_EQ(*map.find(std::string_view("1001")), 1);

  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_FALSE(map.contains(std::string_view("1001")));
  EXPECT_TRUE(map.try_add("1001", 4));
  EXPECT_EQ(*map.find(std::string_view("1001")), 4);
}

}  // namespace
