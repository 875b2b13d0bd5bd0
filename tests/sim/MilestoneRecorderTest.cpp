// The milestone recorder on a small site: when a level is reached, how the waits with nothing to
// decide are measured (time away ends a wait), and the timeline keeps only rows that changed.
#include <gtest/gtest.h>

#include <string>

#include "economy/EconomyFixture.hpp"
#include "sim/MilestoneRecorder.hpp"
#include "sim/PlayerOps.hpp"

namespace {

using cw::BuildingState;
using cw::FacilityMgr;

class MilestoneRecorderTest : public cwtest::EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    cwtest::StartManagers();
    recorder.Bind(1.0);
    // The first car part collecting keeps the car button dark, so only facilities decide here.
    EXPECT_TRUE(ops.StartCarPart(Part(1001)));
  }
  // Frames of 1/60 s up to `until` (simulated seconds), the facility manager running.
  void PlayUntil(double until) {
    while (now + 1e-9 < until) {
      FacilityMgr::Instance().Update(1.0f / 60.0f);
      now += 1.0 / 60.0;
      recorder.AfterFrame(now, ops);
    }
  }
  void DeliverAll(int index) {
    while (Fac(index).State() == BuildingState::Building) {
      auto task = Fac(index).GetTask(100);
      Fac(index).AddCurrency(task.CurrencyType, task.BuildCount);
    }
  }
  double Milestone(const std::string& name) const {
    for (const auto& [n, t] : recorder.Milestones())
      if (n == name) return t;
    return -1.0;
  }
  cw::MilestoneRecorder recorder;
  cw::PlayerOps ops;
  double now = 0.0;
};

TEST_F(MilestoneRecorderTest, ALevelIsReachedWhenTheTimerEndsAndWaitsRunBetweenDecisions) {
  PlayUntil(2.0);  // research units may start: a decision shows from the first frame
  ASSERT_TRUE(ops.StartFacility(Fac(1002)));
  PlayUntil(10.0);  // nothing to decide while it collects
  DeliverAll(1002);
  PlayUntil(20.0);  // five seconds of timer, then the next facility may start

  EXPECT_NEAR(Milestone("first_build"), 15.0, 0.05);
  EXPECT_EQ(Milestone("first_build"), Milestone("facility_1002_level_1"));
  EXPECT_EQ(Milestone("car_1"), -1.0);
  // One wait: from the tap at 2 s until the level made the next build possible at 15 s.
  ASSERT_EQ(recorder.Gaps().size(), 1u);
  EXPECT_NEAR(recorder.Gaps()[0].first, 2.0, 0.05);
  EXPECT_NEAR(recorder.Gaps()[0].second, 13.0, 0.05) << recorder.TimelineCsv();
  EXPECT_NEAR(recorder.LongestGap(), 13.0, 0.05);
}

TEST_F(MilestoneRecorderTest, TimeAwayEndsAWaitAndIsNotCountedAsOne) {
  PlayUntil(1.0);
  ASSERT_TRUE(ops.StartFacility(Fac(1002)));
  PlayUntil(4.0);
  recorder.Away(now, 600.0);
  now += 600.0;
  PlayUntil(610.0);
  recorder.Finish(now);
  ASSERT_EQ(recorder.Gaps().size(), 2u);
  EXPECT_NEAR(recorder.Gaps()[0].second, 3.0, 0.05);
  EXPECT_NEAR(recorder.Gaps()[1].first, 604.0, 0.05);
  EXPECT_NEAR(recorder.LongestGap(), 6.0, 0.05);
  EXPECT_EQ(recorder.Absences(), 1);
  // The timeline marks the absence and keeps one row per change, not per second.
  const std::string csv = recorder.TimelineCsv();
  EXPECT_NE(csv.find(",0,0,1,0.000,"), std::string::npos) << csv;
  EXPECT_LT(std::count(csv.begin(), csv.end(), '\n'), 8) << csv;
}

// The player's own waits: a decision it does not take (the next build possible from 15 s) ends
// no wait, its own moves do, and time away does.
TEST_F(MilestoneRecorderTest, OwnWaitsRunFromMoveToMoveWhateverIsOnOffer) {
  PlayUntil(2.0);
  ASSERT_TRUE(ops.StartFacility(Fac(1002)));
  PlayUntil(5.0);
  DeliverAll(1002);
  PlayUntil(1000.0);  // the next build could start from 15 s on; the player waits until 1000 s
  ASSERT_TRUE(ops.StartFacility(Fac(1003)));
  DeliverAll(1003);
  PlayUntil(3700.0);
  recorder.Away(now, 600.0);
  now += 600.0;
  PlayUntil(4400.0);
  ASSERT_TRUE(ops.StartFacility(Fac(1004)));
  PlayUntil(4410.0);
  recorder.Finish(now);
  // The car part (before the first frame) and two builds in the first hour, one build in the second.
  EXPECT_EQ(recorder.MovesPerHour()[0], 3);
  EXPECT_EQ(recorder.MovesPerHour()[1], 1);
  // First hour: 2 s to 1000 s, then 1000 s until the phone went down at 3700 s; second hour: from
  // the return at 4300 s to the move at 4400 s, then the last 10 s.
  EXPECT_NEAR(recorder.LongestOwnWaitPerHour()[0], 2700.0, 0.05);
  EXPECT_NEAR(recorder.LongestOwnWaitPerHour()[1], 100.0, 0.05);
  EXPECT_NEAR(recorder.WorkerIdleSeconds(), 0.0, 1e-9);  // no crew in this fixture
}

}  // namespace
