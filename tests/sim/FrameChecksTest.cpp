// The per-frame rule checks: a game that keeps the rules passes, and each kind of broken state is
// caught with the rule it breaks (and only once it really is broken).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "economy/EconomyFixture.hpp"
#include "sim/FrameChecks.hpp"

namespace {

using cw::BuildingState;
using cw::FacilityData;
using cw::FacilityMgr;
using cwtest::EconomyTest;

constexpr double kDt = 1.0 / 60.0;

FacilityData& F(int index) { return *FacilityMgr::Instance().GetFacilityDataByID(index); }

class FrameChecksTest : public EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    cwtest::StartManagers();
    checks.Bind();
  }
  // Runs `frames` frames of the facility manager, checking after each; the first violation.
  std::optional<cw::Violation> Frames(int frames, bool update = true) {
    for (int i = 0; i < frames; ++i) {
      if (update) FacilityMgr::Instance().Update(static_cast<float>(kDt));
      time += kDt;
      if (auto v = checks.Check(time, kDt)) return v;
    }
    return std::nullopt;
  }
  cw::FrameChecks checks;
  double time = 0.0;
};

TEST_F(FrameChecksTest, AWholeBuildPlayedByTheRulesPasses) {
  ASSERT_TRUE(F(1002).StartBuild(true));
  EXPECT_FALSE(Frames(10));
  // Workers take tasks and deliver, one unit at a time, through the game's own calls.
  while (true) {
    auto task = F(1002).GetTask(2);
    if (task.BuildCount == 0) break;
    EXPECT_FALSE(Frames(3));
    F(1002).AddCurrency(task.CurrencyType, task.BuildCount);
    EXPECT_FALSE(Frames(3));
  }
  EXPECT_EQ(F(1002).State(), BuildingState::WaitBuildOver);
  EXPECT_FALSE(Frames(6 * 60));
  EXPECT_EQ(F(1002).Level(), 1);
}

// Once every unit of the collecting facility is promised, a further one starts directly and
// joins the queue behind an entry queued by advertisement: three entries, all by the rules.
TEST_F(FrameChecksTest, AThirdQueueEntryStartedDirectlyPasses) {
  ASSERT_TRUE(F(1002).StartBuild(true));
  F(1002).RewardComplete();  // the research units at level 1: upgrades unlocked
  ASSERT_TRUE(F(1003).StartBuild(true));
  while (F(1003).GetTask(2).BuildCount > 0) {
  }
  FacilityMgr::Instance().AddSchedule(&F(1004));  // what the Schedule advertisement does
  ASSERT_FALSE(FacilityMgr::Instance().IsBuilding());
  ASSERT_TRUE(F(1000).StartBuild(true));  // nothing collects: started directly
  ASSERT_EQ(FacilityMgr::Instance().ScheduleList().size(), 3u);
  EXPECT_FALSE(Frames(3));
}

// The truck refills the glass yard in the frame its upgrade ends: the stock is the old level's
// refill amount, which the new level's check must accept.
TEST_F(FrameChecksTest, ARefillInTheFrameTheYardGainsALevelPasses) {
  ASSERT_TRUE(F(1002).StartBuild(true));
  F(1002).RewardComplete();  // the research units at level 1: upgrades unlocked
  auto* glass = FacilityMgr::Instance().GlassFacility();
  for (int upgrade = 0; upgrade < 2; ++upgrade) {
    SCOPED_TRACE("from level " + std::to_string(glass->Level()));
    glass->SetResCount(0);
    ASSERT_FALSE(Frames(1, false));
    glass->ResetCount();
    ASSERT_TRUE(glass->StartBuild(true));
    glass->RewardComplete();  // the upgrade ends in the same frame
    EXPECT_FALSE(Frames(1, false));
  }
}

struct Fault {
  const char* name;
  std::function<void()> breakIt;
  const char* rule;
  bool frozen = false;  // the facility manager stops running (a stalled timer)
  int framesBefore = 1;  // frames that must still pass after the fault
};

class FrameChecksFaultTest : public FrameChecksTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(FrameChecksFaultTest, IsCaughtWithItsRule) {
  const Fault& fault = GetParam();
  fault.breakIt();
  if (fault.framesBefore > 1) {
    EXPECT_FALSE(Frames(fault.framesBefore - 1, !fault.frozen)) << "caught too early";
  }
  auto v = Frames(10 * 60, !fault.frozen);
  ASSERT_TRUE(v) << fault.name;
  EXPECT_EQ(v->rule, fault.rule) << v->state;
  EXPECT_FALSE(v->state.empty());
}

std::string FaultName(const ::testing::TestParamInfo<Fault>& info) { return info.param.name; }

cw::BuildData& Metal(FacilityData& f) { return *f.BuildDataDic().Find(cw::EnumCurrencyType::Metal); }

INSTANTIATE_TEST_SUITE_P(
    Faults, FrameChecksFaultTest,
    ::testing::Values(
        // A delivery counted past the cost without the clamp: the left count no longer adds up.
        Fault{"OverDelivered", [] { F(1002).StartBuild(true); Metal(F(1002)).SetBuildCount(Metal(F(1002)).CostCount() + 3); },
              "requirement.left"},
        Fault{"StockAboveRefill", [] { FacilityMgr::Instance().MetalFacility()->SetResCount(500); }, "stock.range"},
        Fault{"LevelBeyondMax", [] { F(1000).SetLevel(F(1000).MaxLevel() + 1); }, "level.range"},
        Fault{"LockedWithALevel", [] { F(1003).SetLevel(2); }, "level.locked"},
        Fault{"TwoBuildsCollecting",
              [] {
                F(1002).SetState(BuildingState::Building);
                F(1003).SetState(BuildingState::Building);
              },
              "queue.collecting"},
        Fault{"FacilityQueueOverFull",
              [] {
                for (int i : {1000, 1001, 1003}) FacilityMgr::Instance().AddSchedule(&F(i));
              },
              "queue.facility"},
        // The construction timer does not run: caught once five seconds and the slack have passed.
        Fault{"TimerStalled", [] { F(1002).SetState(BuildingState::WaitBuildOver); }, "progress.timer", true,
              5 * 60 + cw::FrameChecks::kSlackFrames}),
    FaultName);

TEST_F(FrameChecksTest, AStalledCompleteBuildIsCaughtAfterTheSlackOnly) {
  // A build whose records were completed and whose left counts were kept true, but that never
  // left Building: the progress rule, not the counter rule, must see it.
  ASSERT_TRUE(F(1002).StartBuild(true));
  while (true) {
    auto task = F(1002).GetTask(100);
    if (task.BuildCount == 0) break;
    // Delivered through the record directly, so the facility's completion check never runs.
    F(1002).BuildDataDic().Find(task.CurrencyType)->AddBuildCount(task.BuildCount);
  }
  EXPECT_FALSE(Frames(cw::FrameChecks::kSlackFrames));
  auto v = Frames(5);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->rule, "progress.build") << v->state;
}

}  // namespace
