#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/input/Pointer.hpp"

namespace eng {
namespace {

std::vector<std::string> g_calls;

struct Consumer : PointerConsumer {
  std::string name;
  bool take = false;
  std::function<void()> onPress;
  explicit Consumer(std::string n, bool t = false) : name(std::move(n)), take(t) {}
  bool OnPress(const PointerEvent&) override {
    g_calls.push_back(name + ":press");
    if (onPress) onPress();
    return take;
  }
  void OnRelease(const PointerEvent&) override { g_calls.push_back(name + ":release"); }
};

class PointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PointerRouter::Reset();
    g_calls.clear();
  }
};

TEST_F(PointerTest, LowerPriorityIsAskedFirstAndTheTakerGetsTheRelease) {
  Consumer scene("scene", true), ui("ui", true);
  PointerRouter::Add(scene, PointerRouter::kScene);
  PointerRouter::Add(ui, PointerRouter::kInterface);
  PointerRouter::Tap({1, 1});
  EXPECT_EQ(g_calls, (std::vector<std::string>{"ui:press", "ui:release"}));
}

TEST_F(PointerTest, ConsumerDeletedDuringAPressIsNotCalledAndOneAddedWaitsForTheNextPress) {
  auto victim = std::make_unique<Consumer>("victim");
  Consumer late("late", true);
  Consumer first("first");
  first.onPress = [&] {
    if (victim) {
      PointerRouter::Remove(*victim);
      victim.reset();
      PointerRouter::Add(late, PointerRouter::kInterface);
    }
  };
  PointerRouter::Add(first, PointerRouter::kInterface);
  PointerRouter::Add(*victim, PointerRouter::kScene);
  PointerRouter::Tap({1, 1});
  EXPECT_EQ(g_calls, (std::vector<std::string>{"first:press"}));
  g_calls.clear();
  PointerRouter::Tap({1, 1});
  EXPECT_EQ(g_calls, (std::vector<std::string>{"first:press", "late:press", "late:release"}));
}

}  // namespace
}  // namespace eng
