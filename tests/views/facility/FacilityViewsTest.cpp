// Facility and resource point views over the shipped templates, driven by the real facilities.
#include <string>
#include <vector>

#include "economy/FacilityPointData.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Node.hpp"
#include "refdata/RefFacilityData.hpp"
#include "views/common/SiteScene.hpp"
#include "views/facility/FacilityNormalView.hpp"
#include "views/facility/FacilityPointlView.hpp"
#include "views/facility/FacilityViewMgr.hpp"
#include "workers/SiteFixture.hpp"

namespace cwtest {
namespace {

using cw::FacilityType;

// Runs the real managers on the shipped site and checks what the facility views show: which model,
// overlay or lot is active, which animator state plays and how long a cycle takes. A test that
// needs a particular situation writes the saved level, state or stock first and then calls Start,
// so that start-up finds those values. It then takes the view from the view manager and the data
// from the facility side, and advances frames until the two can be compared. Times are differences
// of the engine's clock, not of real time.
cw::FacilityViewMgr& Views() { return cw::FacilityViewMgr::Instance(); }

// Gives false both for a lot that is switched off and for one that does not exist. Only the lot's
// own flag is read, not those of its parents.
bool LotShown(const char* templ) {
  eng::Node* lot = cw::SiteScene::Instance().Root()->Find(std::string("Lots/") + templ);
  return lot && lot->activeSelf();
}

TEST_F(SiteTest, ANewGameShowsTheTwoPointsAndLotsForEverythingElse) {
  Start();
  EXPECT_EQ(Views().FacilityViewDic().size(), 2u);
  EXPECT_NE(Views().GetFacilityView(FacilityType::MetalPoint), nullptr);
  EXPECT_NE(Views().GetFacilityView(FacilityType::GlassPoint), nullptr);
  EXPECT_FALSE(LotShown("MMetalPoint"));
  EXPECT_TRUE(LotShown("MMetalPieceDevice"));

  // Starting the first build of a locked device brings its construction site and overlay.
  ASSERT_TRUE(Fac(1002).StartBuild(true));
  cw::FacilityView* v = Views().GetFacilityView(FacilityType::MetalPieceDevice);
  ASSERT_NE(v, nullptr);
  // The lookup by id and the lookup by type must lead to the same object, not to two views of one
  // facility.
  EXPECT_EQ(Views().GetFacilityViewFormID(1002), v);
  // At a first build there is no finished model yet, so Build1 stands alone. An upgrade shows
  // Build2 instead, as the next test checks.
  EXPECT_TRUE(v->Build1->activeSelf());
  EXPECT_FALSE(v->Build2->activeSelf());
  EXPECT_TRUE(v->BuildUI->ItemGO->activeSelf());
  EXPECT_FALSE(LotShown("MMetalPieceDevice"));
  EXPECT_EQ(v->GetBuildUIPos(), v->UIPos->position());
  // A delivery to a facility without a view changes nothing and logs nothing.
  eng::log::LogCapture log;
  cw::Send::SendMsg(cw::SendType::FacilityCurrencyChange, {cw::MsgArg::Int(1009), cw::MsgArg::Enum(cw::EnumCurrencyType::Glass), cw::MsgArg::Int(1)});
  EXPECT_TRUE(log.Entries().empty());
}

TEST_F(SiteTest, AGameSavedDuringAnUpgradeTimerShowsTheFinishedModelUpgradingWithTheTimer) {
  cw::LocalSave::SetInt("FACILITY_LEVEL_1002", 2);
  cw::LocalSave::SetInt("FACILITY_STATE_1002", 2);  // WaitBuildOver
  Start();
  cw::FacilityView* v = Views().GetFacilityView(FacilityType::MetalPieceDevice);
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->Build2->activeSelf());
  EXPECT_TRUE(v->Build2->Find("Root/AnimRoot")->GetComponent<eng::Animator>()->IsInState("Upgrade"));
  EXPECT_TRUE(v->BuildUI->ItemGO->activeSelf());
  // While the timer runs the overlay shows its schedule part and hides the content part.
  EXPECT_TRUE(v->BuildUI->ItemGO->Find("schedule")->activeSelf());
  EXPECT_FALSE(v->BuildUI->ItemGO->Find("content")->activeSelf());
}

TEST_F(SiteTest, ResearchUnitsShowOneMarkPerLevelAboveTheFirst) {
  // Pairs of saved level and expected marks, one fewer than the level: level 4 shows 3.
  const std::vector<std::pair<int, int>> cases = {{1, 0}, {2, 1}, {4, 3}, {8, 7}};
  for (auto [level, marks] : cases) {
    // Start runs once per case, so each round repeats the fixture's set-up: empty world, asset
    // root, tables, and only then the saved values.
    cw::ResetWorld();
    eng::AssetRoot::SetRoot(assetRoot);
    cw::RefDataMgr::Instance().InitBasic();
    cw::LocalSave::SetInt("FACILITY_LEVEL_1004", level);
    // State 3 is the value a completed build leaves in the save, so no build is under way.
    cw::LocalSave::SetInt("FACILITY_STATE_1004", 3);
    Start();
    eng::Node* level_marks = Views().GetFacilityView(FacilityType::ResearchUnits)->Trans->Find("M07/Level");
    int shown = 0;
    // activeSelf() is a bool, so each active mark adds one.
    for (std::size_t i = 0; i < level_marks->childCount(); ++i) shown += level_marks->GetChild(i)->activeSelf();
    EXPECT_EQ(shown, marks) << "level " << level;
  }
}

TEST_F(SiteTest, ADevicePlaysWorkingOverExactlyOneProductionCycle) {
  cw::LocalSave::SetInt("FACILITY_LEVEL_1003", 3);
  cw::LocalSave::SetInt("FACILITY_STATE_1003", 3);
  Start();
  auto* v = dynamic_cast<cw::FacilityNormalView*>(Views().GetFacilityView(FacilityType::Glass3Device));
  ASSERT_NE(v, nullptr);
  auto* anim = v->Build2->Find("Root/AnimRoot")->GetComponent<eng::Animator>();
  cw::WorkerAgent worker(nullptr, {0, 0, 0}, 10);
  ASSERT_TRUE(Fac(1003).TryPutRawMaterial(&worker));
  const double start = eng::Time::time;
  // Starts below any progress value, so the first sample passes the comparison.
  float lastTime = -1.0f;
  bool monotonic = true;
  ASSERT_TRUE(RunUntil([&] {
    // RunUntil calls this before each frame, so progress is sampled once per frame, and only while
    // the view is creating and the animator has reached its working state.
    if (v->IsCreating() && anim->IsInState("working")) {
      // A restart of the animation within the cycle would make the progress fall and clear this
      // flag for good.
      monotonic = monotonic && anim->normalizedTime() >= lastTime;
      lastTime = anim->normalizedTime();
    }
    return !Fac(1003).IsProduction();
  }, 10));
  const double cycle = eng::Time::time - start;
  // The table's time for one product, shortened by the facility's current speed factor.
  const double expected = (*cw::RefFacilityData::cacheMap.find(1003))->CreateTime / Fac(1003).CreateSpeed();
  EXPECT_NEAR(cycle, expected, 0.05);
  EXPECT_TRUE(monotonic);
  // Together with the rising progress this shows a single pass stretched over the whole cycle: one
  // that ended too early or ran too slowly would fail.
  EXPECT_GT(lastTime, 0.9f);
  EXPECT_FALSE(v->IsCreating());
  // The animator gets one more frame to leave the working state after production ends.
  host.RunFrames(1);
  EXPECT_TRUE(anim->IsInState("idle"));
}

struct RefillCase {
  int level;
  int max;
  float travel;  // seconds each way
};

// An emptied point: the truck drives in, unloads a full stack unit by unit, the stock refills
// when the last unit lands, and the truck drives off and hides.
TEST_F(SiteTest, AnEmptyPointIsRefilledByItsTruck) {
  // At level 2 the full stack doubles to 48 and the truck drives 1.3 times as fast, about 3.85 s
  // each way instead of 5.
  for (const RefillCase& c : {RefillCase{1, 24, 5.0f}, RefillCase{2, 48, 5.0f / 1.3f}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    cw::ResetWorld();
    eng::AssetRoot::SetRoot(assetRoot);
    cw::RefDataMgr::Instance().InitBasic();
    cw::LocalSave::SetInt("FACILITY_LEVEL_1000", c.level);
    cw::LocalSave::SetInt("FACILITY_RES_POINT_COUNT_1000", 0);
    Start();
    auto* v = dynamic_cast<cw::FacilityPointlView*>(Views().GetFacilityView(FacilityType::MetalPoint));
    ASSERT_NE(v, nullptr);
    cw::FacilityPointData* point = cw::FacilityMgr::Instance().MetalFacility();
    // The slots do not depend on the level: even at level 1, with a full stack of 24, the view has
    // at least 48.
    EXPECT_GE(v->SlotCount(), 48u);
    EXPECT_TRUE(v->CarTR->activeSelf());
    const double start = eng::Time::time;
    ASSERT_TRUE(RunUntil([&] { return point->ResCount() > 0; }, 20));
    // The gap between units is 2.5 / (max + 1) but at most 0.1 s, with max - 1 gaps and 0.3 s at
    // the end. For 24 units that is 23 × 0.1 + 0.3 = 2.6 s; for 48 it is 47 × 0.051 + 0.3, about
    // 2.7 s.
    const double unload = std::min(2.5 / (c.max + 1), 0.1) * (c.max - 1) + 0.3;
    EXPECT_NEAR(eng::Time::time - start, c.travel + unload, 0.15);
    // The stock goes from zero straight to full, although the units are unloaded one by one.
    EXPECT_EQ(point->ResCount(), c.max);
    EXPECT_EQ(v->CurShowIndex(), c.max);
    EXPECT_TRUE(v->CarTR->activeSelf());
    ASSERT_TRUE(RunUntil([&] { return !v->CarTR->activeSelf(); }, c.travel + 1.0));
    // Still measured from the start, so it covers both drives: at level 1, 2 × 5 + 2.6 = 12.6 s.
    EXPECT_NEAR(eng::Time::time - start, 2 * c.travel + unload, 0.2);
    EXPECT_FALSE(v->IsRefilling());
  }
}

TEST_F(SiteTest, AStockAboveTheStackFliesFromTheCentreUntilItFallsToTheStack) {
  cw::LocalSave::SetInt("FACILITY_LEVEL_1000", 1);
  cw::LocalSave::SetInt("FACILITY_RES_POINT_COUNT_1000", 26);
  Start();
  auto* v = dynamic_cast<cw::FacilityPointlView*>(Views().GetFacilityView(FacilityType::MetalPoint));
  cw::FacilityPointData* point = cw::FacilityMgr::Instance().MetalFacility();
  // Of the 26 units in stock only 24 can be shown, the full stack at level 1.
  ASSERT_EQ(v->CurShowIndex(), 24);
  cw::WorkerAgent worker(nullptr, {0, 0, 0}, 10);
  std::vector<int> shown;
  for (int i = 0; i < 4; ++i) {
    // On a point this call takes a unit out of the stock. The wait that follows lets one take
    // finish before the next begins.
    ASSERT_TRUE(point->TryPutRawMaterial(&worker));
    ASSERT_TRUE(RunUntil([&] { return !point->IsProduction(); }, 5));
    shown.push_back(v->CurShowIndex());
  }
  // 26 and 25 are above the 24-unit stack: the stack stays full; from 24 down it shrinks.
  EXPECT_EQ(shown, (std::vector<int>{24, 24, 23, 22}));
  // Four takes from 26 leave 22, so the stock fell each time, even while the shown stack stayed at
  // 24.
  EXPECT_EQ(point->ResCount(), 22);
}

}  // namespace
}  // namespace cwtest
