// The spread over runs, and the timing rules the simulated players share.
#include <gtest/gtest.h>

#include <vector>

#include "sim/SimPlayer.hpp"
#include "sim/Spread.hpp"

namespace {

TEST(SpreadTest, PercentilesInterpolateBetweenSortedValues) {
  const std::vector<double> ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  struct Case {
    std::vector<double> values;
    double q, expected;
  } cases[] = {
      {ten, 0.1, 1.9}, {ten, 0.5, 5.5}, {ten, 0.9, 9.1}, {ten, 0.0, 1.0}, {ten, 1.0, 10.0}, {{42}, 0.9, 42.0}, {{}, 0.5, 0.0},
  };
  for (const auto& c : cases) EXPECT_NEAR(cw::Percentile(c.values, c.q), c.expected, 1e-9) << c.q;
}

TEST(SpreadTest, CountsOnlyTheRunsThatReachedAMilestone) {
  std::vector<nlohmann::ordered_json> runs;
  for (double t : {30.0, 10.0, 20.0}) runs.push_back({{"milestones", {{"first_build", t}}}, {"first_hour", {{"longest_gap", t * 2}}}});
  runs[1]["milestones"]["car_1"] = 900.0;
  const auto spread = cw::SpreadOf(runs);
  EXPECT_EQ(spread["first_build"]["runs"], 3);
  EXPECT_DOUBLE_EQ(spread["first_build"]["median"].get<double>(), 20.0);
  EXPECT_DOUBLE_EQ(spread["first_build"]["p10"].get<double>(), 12.0);
  EXPECT_EQ(spread["car_1"]["runs"], 1);
  EXPECT_DOUBLE_EQ(spread["car_1"]["p90"].get<double>(), 900.0);
  EXPECT_DOUBLE_EQ(spread["first_hour_longest_gap"]["median"].get<double>(), 40.0);
}

TEST(PlayerTimingTest, ADecisionIsTakenAfterTheReactionTimeAndNotTwice) {
  cw::Reaction reaction(1.0);
  EXPECT_FALSE(reaction.Due(10.0, true));
  EXPECT_FALSE(reaction.Due(10.5, true));
  EXPECT_TRUE(reaction.Due(11.0, true));
  // The next decision waits its own reaction time, and one that vanished starts over.
  EXPECT_FALSE(reaction.Due(11.1, true));
  EXPECT_FALSE(reaction.Due(11.5, false));
  EXPECT_FALSE(reaction.Due(12.0, true));
  EXPECT_TRUE(reaction.Due(13.0, true));
}

// A decision that appears while another (one the player leaves, such as an offer the idle player
// never takes) is showing gets its own reaction time: it used to be taken in as little as 0 s.
TEST(PlayerTimingTest, ANewDecisionWaitsItsOwnReactionTime) {
  struct Step {
    double t;
    unsigned showing;
    bool due;
  };
  const Step steps[] = {
      {10.0, 0b01, false}, {11.0, 0b01, true},   // the offer, looked at and left
      {11.1, 0b01, false}, {11.9, 0b11, false},  // a build appears
      {12.1, 0b11, false}, {12.9, 0b11, true},   // taken a full second after it appeared
      {13.0, 0b01, false}, {13.2, 0b101, false}, {14.2, 0b101, true},
  };
  cw::Reaction reaction(1.0);
  for (const Step& s : steps) EXPECT_EQ(reaction.Due(s.t, s.showing), s.due) << s.t;
}

TEST(PlayerTimingTest, NightsRunFromElevenToSevenEveryDay) {
  cw::Nights nights;
  const double h = 3600.0;
  EXPECT_EQ(nights.LeaveFor(14.9 * h), 0.0);
  EXPECT_DOUBLE_EQ(nights.LeaveFor(15.0 * h), 8.0 * h);
  // Noticed late (the player was away already): it still wakes at seven.
  EXPECT_EQ(nights.LeaveFor(23.5 * h), 0.0);
  EXPECT_DOUBLE_EQ(nights.LeaveFor(39.5 * h), 7.5 * h);
}

TEST(PlayerTimingTest, EveryNamedPlayerExistsAndUnknownNamesDoNot) {
  for (auto name : cw::SimPlayerNames()) {
    auto p = cw::MakeSimPlayer(name, 1);
    ASSERT_TRUE(p) << name;
    EXPECT_EQ(p->Name(), name);
  }
  EXPECT_FALSE(cw::MakeSimPlayer("speedrunner", 1));
}

}  // namespace
