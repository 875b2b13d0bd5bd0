// The whole factory site headless with ten workers busy: research units at level 9, every
// facility at level 5 and one upgrade after another started, so every worker walks, waits,
// carries and delivers. Reports the cost of one frame, its heap allocations in steady state and
// the share of the frame spent in the navigation crowd.
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/LocalSave.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "game/LaunchOrder.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/Navigation.hpp"
#include "platform/scene/Scene.hpp"
#include "refdata/RefDataMgr.hpp"
#include "refdata/RefFacilityData.hpp"
#include "support/AllocCounter.hpp"
#include "workers/WorkerMgr.hpp"
#include "workers/WorkerAgent.hpp"

namespace {

class Driver : public eng::Behaviour {
 public:
  std::string_view TypeName() const override { return "Driver"; }
  std::unique_ptr<eng::Component> Clone() const override { return std::make_unique<Driver>(); }
  void Update() override {
    for (const cw::LaunchStep& step : cw::FrameOrder()) step.run();
    // The player keeps the queue going: each second, whatever may start starts.
    if (++frames_ % 60 == 0)
      for (cw::FacilityData* f : cw::FacilityMgr::Instance().FacilityDataList()) f->StartBuild(true);
  }

 private:
  int frames_ = 0;
};

void StartBusySite() {
  eng::log::SetStderrEnabled(false);
  cw::ResetWorld();
  eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
  cw::RefDataMgr::Instance().InitBasic();
  (*cw::RefFacilityData::cacheMap.find(1004))->MaxLevel = 9;  // ten workers
  for (int id = 1000; id <= 1009; ++id) {
    cw::LocalSave::SetInt("FACILITY_LEVEL_" + std::to_string(id), id == 1004 ? 9 : 5);
    cw::LocalSave::SetInt("FACILITY_STATE_" + std::to_string(id), 3);
  }
  for (const cw::LaunchStep& step : cw::InitOrder()) step.run();
  eng::Scene::Current().CreateNode("Driver").AddComponent<Driver>();
}

int BusyWorkers() {
  int busy = 0;
  for (const auto& w : cw::WorkerMgr::Instance().Workers()) busy += w->State() != cw::WorkerState::Idle;
  return busy;
}

void BM_SiteFrameTenWorkers(benchmark::State& state) {
  StartBusySite();
  // Warm-up: two minutes of play, past the first reward offers (their templates load once).
  for (int f = 0; f < 60 * 120; ++f) eng::FrameDriver::Step(1.0f / 60);
  int busySamples = 0, samples = 0;
  const auto allocs0 = benchsupport::AllocationCount();
  const auto sqlite0 = benchsupport::SqliteAllocationCount();
  benchsupport::TraceAllocations(true);
  for (auto _ : state) {
    eng::FrameDriver::Step(1.0f / 60);
    busySamples += BusyWorkers();
    ++samples;
  }
  benchsupport::TraceAllocations(false);
  const auto allocs = benchsupport::AllocationCount() - allocs0;
  const double perFrame = static_cast<double>(allocs) / static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] = perFrame;
  const double sqlitePerFrame =
      static_cast<double>(benchsupport::SqliteAllocationCount() - sqlite0) / static_cast<double>(state.iterations());
  state.counters["sqlite_allocs_per_frame"] = sqlitePerFrame;
  if (perFrame > benchsupport::kSiteFrameAllocBudget) state.SkipWithError("steady frames allocate above their budget");
  if (sqlitePerFrame > benchsupport::kSqliteFrameAllocBudget) state.SkipWithError("SQLite asks the system heap in steady frames");
  state.counters["workers"] = static_cast<double>(cw::WorkerMgr::Instance().Workers().size());
  state.counters["busy_workers"] = static_cast<double>(busySamples) / std::max(1, samples);

  // Untimed by the benchmark: the crowd step alone, on the same walking agents.
  using Clock = std::chrono::steady_clock;
  constexpr int kSteps = 600;
  const auto t0 = Clock::now();
  for (int i = 0; i < kSteps; ++i) eng::Navigation::StepFrame();
  const double navUs = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / kSteps;
  const auto t1 = Clock::now();
  for (int i = 0; i < kSteps; ++i) eng::FrameDriver::Step(1.0f / 60);
  const double frameUs = std::chrono::duration<double, std::micro>(Clock::now() - t1).count() / kSteps;
  state.counters["nav_us"] = navUs;
  state.counters["nav_share"] = frameUs > 0 ? navUs / frameUs : 0.0;
}
// One minute of play per run: long enough for every kind of errand, short of the levels running out.
BENCHMARK(BM_SiteFrameTenWorkers)->Unit(benchmark::kMicrosecond)->Iterations(3600)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
