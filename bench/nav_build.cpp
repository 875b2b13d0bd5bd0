// The factory site's navigation mesh as the game builds it: the shipped site with every facility
// placed and ten workers walking, built when the scene starts, and rebuilt when a facility
// appears (its obstacle carved in, the walking workers rejoining the new mesh).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/LocalSave.hpp"
#include "game/LaunchOrder.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/Navigation.hpp"
#include "platform/scene/Node.hpp"
#include "platform/scene/Scene.hpp"
#include "refdata/RefDataMgr.hpp"
#include "refdata/RefFacilityData.hpp"
#include "views/common/SiteScene.hpp"
#include "workers/WorkerMgr.hpp"

namespace {

class Driver : public eng::Behaviour {
 public:
  std::string_view TypeName() const override { return "Driver"; }
  std::unique_ptr<eng::Component> Clone() const override { return std::make_unique<Driver>(); }
  void Update() override {
    for (const cw::LaunchStep& step : cw::FrameOrder()) step.run();
  }
};

// Every facility placed (research units at level 9: ten workers), half a minute of play so the
// workers are out walking.
void StartFullSite() {
  eng::log::SetStderrEnabled(false);
  cw::ResetWorld();
  eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
  cw::RefDataMgr::Instance().InitBasic();
  (*cw::RefFacilityData::cacheMap.find(1004))->MaxLevel = 9;
  for (int id = 1000; id <= 1009; ++id) {
    cw::LocalSave::SetInt("FACILITY_LEVEL_" + std::to_string(id), id == 1004 ? 9 : 5);
    cw::LocalSave::SetInt("FACILITY_STATE_" + std::to_string(id), 3);
  }
  for (const cw::LaunchStep& step : cw::InitOrder()) step.run();
  eng::Scene::Current().CreateNode("Driver").AddComponent<Driver>();
  for (int f = 0; f < 60 * 30; ++f) eng::FrameDriver::Step(1.0f / 60);
}

// The node of the facility placed last in the scene (the one whose obstacle a rebuild carves in).
eng::Node* LastFacility() {
  std::vector<eng::NavObstacle*> obstacles;
  for (const auto& root : eng::Scene::Current().roots()) root->GetComponentsInChildren(obstacles, false);
  return obstacles.empty() ? nullptr : &obstacles.back()->GetNode();
}

// A full build, as when the site starts.
void BM_SiteMeshBuild(benchmark::State& state) {
  StartFullSite();
  for (auto _ : state) benchmark::DoNotOptimize(eng::Navigation::Build(eng::Navigation::Settings()));
  state.counters["workers"] = static_cast<double>(cw::WorkerMgr::Instance().Workers().size());
}
BENCHMARK(BM_SiteMeshBuild)->Unit(benchmark::kMillisecond);

// Most tiles one facility's unlock may rebuild: its footprint and the tile border reach two or
// three tiles a side at most. More means the refresh lost track of what changed.
constexpr int kUnlockTileBudget = 6;

// Tiles the site's refresh rebuilds when `facility` appears.
int TilesRebuiltOnUnlock(eng::Node& facility) {
  facility.SetActive(false);
  cw::SiteScene::Instance().RefreshNavigation();
  facility.SetActive(true);
  eng::log::LogCapture log;
  cw::SiteScene::Instance().RefreshNavigation();
  int tiles = -1;
  for (const std::string& m : log.Messages())
    if (std::sscanf(m.c_str(), "Navigation: %d tiles rebuilt", &tiles) == 1) break;
  return tiles;
}

// A facility appears: its node becomes active and the site refreshes its mesh, as on an unlock.
void BM_SiteMeshRebuildOnUnlock(benchmark::State& state) {
  StartFullSite();
  eng::Node* facility = LastFacility();
  if (!facility) {
    state.SkipWithError("the site has no facility obstacle");
    return;
  }
  // Every facility's unlock, once, against the budget.
  std::vector<eng::NavObstacle*> obstacles;
  for (const auto& root : eng::Scene::Current().roots()) root->GetComponentsInChildren(obstacles, false);
  int most = 0;
  for (eng::NavObstacle* o : obstacles) most = std::max(most, TilesRebuiltOnUnlock(o->GetNode()));
  state.counters["most_tiles_per_unlock"] = most;
  if (most > kUnlockTileBudget) {
    state.SkipWithError("a facility unlock rebuilds more tiles than its budget");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    facility->SetActive(false);
    cw::SiteScene::Instance().RefreshNavigation();
    eng::FrameDriver::Step(1.0f / 60);
    facility->SetActive(true);
    state.ResumeTiming();
    cw::SiteScene::Instance().RefreshNavigation();
  }
}
BENCHMARK(BM_SiteMeshRebuildOnUnlock)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
