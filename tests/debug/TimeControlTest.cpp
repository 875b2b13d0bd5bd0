// The panel's time controls and its bus log, on their own: how many game frames each control
// lets through, and a message log that keeps the newest messages whatever the traffic.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "FakeFrameSink.hpp"
#include "core/Send.hpp"
#include "debug/BusLog.hpp"
#include "debug/TimeControl.hpp"

namespace cw::panel {
namespace {

struct TimeCase {
  const char* name;
  bool held;
  int speed;
  bool stepOnce;
  int expectedSteps;  // game frames over three host frames
  friend void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }
};

class TimeControls : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeControls, LetThroughTheFramesAsked) {
  const TimeCase& c = GetParam();
  cwtest::CountingSink game;
  TimeControl time(game);
  time.SetSpeed(c.speed);
  time.SetHeld(c.held);
  if (c.stepOnce) time.StepOnce();
  for (int i = 0; i < 3; ++i) time.Step(0.02f);
  EXPECT_EQ(static_cast<int>(game.steps.size()), c.expectedSteps);
  // Faster is more frames of the same length, never longer ones.
  for (float dt : game.steps) EXPECT_FLOAT_EQ(dt, 0.02f);
  EXPECT_EQ(time.historySize(), 3u);  // the graph counts host frames, held or not
  EXPECT_FLOAT_EQ(time.frameMs(2), 20.0f);
}

INSTANTIATE_TEST_SUITE_P(Panel, TimeControls,
                         ::testing::Values(TimeCase{"Running", false, 1, false, 3}, TimeCase{"Double", false, 2, false, 6},
                                           TimeCase{"Eightfold", false, 8, false, 24}, TimeCase{"Held", true, 8, false, 0},
                                           TimeCase{"HeldStepOnce", true, 8, true, 1},
                                           // A step asked while running is not kept for a later pause.
                                           TimeCase{"StepWhileRunning", false, 1, true, 3},
                                           TimeCase{"UnofferedSpeedIgnored", false, 5, false, 3}),
                         [](const ::testing::TestParamInfo<TimeCase>& i) { return i.param.name; });

TEST(TimeControls, NotificationsPassStraightThroughWhileHeld) {
  cwtest::CountingSink game;
  TimeControl time(game);
  time.SetHeld(true);
  time.Pause(true);
  EXPECT_EQ(game.pauses, 1);
}

TEST(BusLog, SeesEverySendAndKeepsTheNewestWhenFull) {
  BusLog log;
  log.Watch();
  // Sent with no handler registered: still logged.
  Send::SendMsg(SendType::MoveCarToParking, {MsgArg::Int(3), MsgArg::Int(1)});
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log.at(0).code, SendType::MoveCarToParking);
  EXPECT_NE(BusLog::Describe(log.at(0)).find("MoveCarToParking  [3, 1]"), std::string::npos) << BusLog::Describe(log.at(0));

  for (int i = 0; i < static_cast<int>(BusLog::kCapacity) + 5; ++i) Send::SendMsg(SendType::FacilityResCountChange, {MsgArg::Int(i)});
  EXPECT_EQ(log.size(), BusLog::kCapacity);
  EXPECT_EQ(log.total(), BusLog::kCapacity + 6);
  EXPECT_EQ(log.at(0).args[0].i, 5);  // the oldest kept
  EXPECT_EQ(log.at(BusLog::kCapacity - 1).args[0].i, static_cast<int>(BusLog::kCapacity) + 4);

  log.Unwatch();
  Send::SendMsg(SendType::FacilityResCountChange, {MsgArg::Int(-1)});
  EXPECT_EQ(log.total(), BusLog::kCapacity + 6);
}

}  // namespace
}  // namespace cw::panel
