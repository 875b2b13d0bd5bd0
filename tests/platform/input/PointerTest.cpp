/*
 * Checks the order in which the router offers a press, who gets the release, and what happens when
 * the consumer list changes while a press is being delivered or held. Consumers append
 * "name:press" and "name:release" to one shared log, and the tests compare the whole log, so a
 * missing, extra or misplaced call fails. Router and log both outlive a test, so the fixture
 * empties them before each one.
 */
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
    // Runs after the press is logged, so the entry is there even if the callback changes the
    // router's list.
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
  // Added before ui, so the order of adding cannot explain why ui is asked first. It would take
  // the press too, so its absence from the log shows that a taken press goes no further.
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
    // True on the first press only: once victim is reset, the second Tap changes nothing in the
    // list.
    if (victim) {
      // Must come before the reset, since the call needs a live object to refer to.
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

// The interface adds itself again whenever a canvas is made (a template read, a pooled overlay),
// which may fall between a finger's press and its release: the press must still click.
TEST_F(PointerTest, AddingAListedConsumerAgainKeepsThePressItHolds) {
  Consumer ui("ui", true), scene("scene", true);
  PointerRouter::Add(ui, PointerRouter::kInterface);
  PointerRouter::Add(scene, PointerRouter::kScene);
  PointerRouter::Dispatch({PointerPhase::Press, {1, 1}});
  PointerRouter::Add(ui, PointerRouter::kInterface);
  PointerRouter::Dispatch({PointerPhase::Release, {1, 1}});
  EXPECT_EQ(g_calls, (std::vector<std::string>{"ui:press", "ui:release"}));
  // Re-added at another priority it moves, still holding nothing twice.
  g_calls.clear();
  // One past kScene puts ui behind scene, which takes the press. An entry left over at kInterface
  // would show up as a leading "ui:press".
  PointerRouter::Add(ui, PointerRouter::kScene + 1);
  PointerRouter::Tap({1, 1});
  EXPECT_EQ(g_calls, (std::vector<std::string>{"scene:press", "scene:release"}));
}

}  // namespace
}  // namespace eng
