// The whole site running by itself: workers fetch, carry and deliver, and the facilities react.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TempDir.hpp"
#include "economy/EconomyFixture.hpp"
#include "platform/log/Log.hpp"
#include "services/SDKBundle.hpp"
#include "views/facility/FacilityView.hpp"
#include "views/facility/FacilityViewMgr.hpp"
#include "workers/SiteFixture.hpp"

namespace cwtest {
namespace {

std::vector<std::string> Only(const std::vector<std::string>& log, std::initializer_list<const char*> names) {
  std::vector<std::string> out;
  for (const std::string& line : log)
    for (const char* n : names)
      if (line.rfind(std::string(n) + "(", 0) == 0 || line == n) out.push_back(line);
  return out;
}

int Saved(const std::string& key) { return cw::LocalSave::GetInt(key, -999); }

std::vector<std::string> AnalyticsNames() {
  std::vector<std::string> names;
  for (const cw::AnalyticsEvent& e : cw::SDKBundle::RecentEvents()) names.push_back(e.name);
  return names;
}

// The typical road: the player starts one facility build; workers bring its metal, then its
// glass, the timer runs and the facility gains its level, all without another input.
TEST_F(SiteTest, OneFacilityBuildIsDeliveredByWorkersStepByStep) {
  Start();
  BusRecorder bus;
  ASSERT_TRUE(Fac(1002).StartBuild(true));
  EXPECT_EQ(Only(bus.Take(), {"BuildFacilityTargetChange", "ShowBuildUI"}),
            (std::vector<std::string>{"BuildFacilityTargetChange(F1002)", "ShowBuildUI(F1002)"}));
  EXPECT_EQ(Saved("FACILITY_STATE_1002"), 1);
  cw::FacilityView* view = cw::FacilityViewMgr::Instance().GetFacilityView(cw::FacilityType::MetalPieceDevice);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->Build1->activeSelf());
  EXPECT_TRUE(view->BuildUI->ItemGO->activeSelf());

  // Metal first, two units a trip, from the metal point's stock.
  const int metalStock = cw::FacilityMgr::Instance().MetalFacility()->ResCount();
  ASSERT_TRUE(RunUntil([] { return Saved("BuildData_Facility_1002_Metal") == 6; }, 60));
  EXPECT_EQ(Saved("FACILITY_RES_POINT_COUNT_1000"), metalStock - 6);
  ASSERT_TRUE(RunUntil([] { return Saved("BuildData_Facility_1002_Glass") >= 2; }, 30));
  std::vector<std::string> log = bus.Take();
  EXPECT_EQ(Only(log, {"FacilityCurrencyChange"}),
            (std::vector<std::string>{"FacilityCurrencyChange(1002,Metal,2)", "FacilityCurrencyChange(1002,Metal,4)",
                                      "FacilityCurrencyChange(1002,Metal,6)", "FacilityCurrencyChange(1002,Glass,2)"}));
  // Every raw unit is shown in the worker's hands when its flight from the point lands.
  EXPECT_EQ(Only(log, {"RefreshWorkerCarry"}).size(), 8u);
  EXPECT_EQ(Saved("FACILITY_STATE_1002"), 1);

  ASSERT_TRUE(RunUntil([] { return Saved("FACILITY_LEVEL_1002") == 1; }, 30));
  EXPECT_EQ(Only(bus.Take(), {"FacilityCurrencyChange", "FacilityBuildStart", "FacilityBuildOver", "FacilityLevelChange"}),
            (std::vector<std::string>{"FacilityCurrencyChange(1002,Glass,4)", "FacilityBuildStart(F1002)",
                                      "FacilityLevelChange(MetalPieceDevice)", "FacilityCurrencyChange(1002,Metal,0)",
                                      "FacilityCurrencyChange(1002,Glass,0)", "FacilityBuildOver(F1002)"}));
  EXPECT_EQ(Saved("FACILITY_STATE_1002"), 3);
  EXPECT_EQ(Saved("BuildData_Facility_1002_Glass"), 0);
  EXPECT_EQ(Saved("BuildData_Facility_1002_Metal"), 0);
  EXPECT_TRUE(view->Build2->activeSelf());
  EXPECT_FALSE(view->BuildUI->ItemGO->activeSelf());
  const std::vector<std::string> events = AnalyticsNames();
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.starts_with("CompleteFacility"); }), 1)
      << ::testing::PrintToString(events);
}

// Eager play: every build started as soon as it may start. The research units reach level 1
// (a second worker appears) and no worker sits on one task for a minute without moving on.
TEST_F(SiteTest, EagerPlayGrowsTheCrewAndEveryWorkerKeepsMoving) {
  Start();
  std::map<const cw::WorkerAgent*, std::pair<cw::WorkerState, double>> lastChange;
  double worstHold = 0.0;
  int t = 0;
  Run(300, [&] {
    if (++t % 60 == 0)
      for (cw::FacilityData* f : cw::FacilityMgr::Instance().FacilityDataList()) f->StartBuild(true);
    const double now = eng::Time::time;
    for (const auto& w : Workers().Workers()) {
      auto [it, fresh] = lastChange.try_emplace(w.get(), w->State(), now);
      if (!fresh && it->second.first != w->State()) it->second = {w->State(), now};
      if (w->TaskData().WorkerTask) worstHold = std::max(worstHold, now - it->second.second);
    }
  });
  EXPECT_GE(Fac(1004).Level(), 1);
  EXPECT_GE(Workers().Workers().size(), 2u);
  EXPECT_LT(worstHold, 60.0);
  for (const auto& w : Workers().Workers()) EXPECT_NE(w->State(), cw::WorkerState::None);
}

}  // namespace
}  // namespace cwtest

namespace cwtest {
namespace {

// Every template missing (a broken install): each is reported, nothing crashes, and the
// workers still deliver every unit, so the build completes.
TEST_F(SiteTest, ASiteWithoutItsTemplatesStillBuildsAndReportsEachMissingTemplateOnce) {
  const TempDir temp("bare_assets");
  const std::filesystem::path& root = temp.path();
  std::filesystem::copy(std::filesystem::path(CW_ASSETS_DIR) / "refdata", root / "refdata");
  cw::ResetWorld();
  eng::AssetRoot::SetRoot(root);
  cw::RefDataMgr::Instance().InitBasic();
  eng::log::LogCapture log;
  Start();
  ASSERT_TRUE(Fac(1002).StartBuild(true));
  ASSERT_TRUE(RunUntil([] { return Fac(1002).Level() == 1; }, 120));
  EXPECT_EQ(log.Count("Failed Load_UIPrefab from Prefab/Worker/worker1"), 1u);
  EXPECT_EQ(log.Count("worker: Metal handed over without its flight"), 1u);
}

}  // namespace
}  // namespace cwtest
