// The economy alone for one simulated hour at 60 frames per second: every facility built and
// upgraded in turn, car parts started and delivered unit by unit, finished cars sent to parking,
// all through the game's own calls. Reports frames per second and heap allocations per frame,
// overall and in steady frames (frames where no build starts, completes or changes queue).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "core/Send.hpp"
#include "economy/CurrencyMgr.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "economy/FacilityPointData.hpp"
#include "game/LaunchOrder.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/log/Log.hpp"
#include "refdata/RefCarPart.hpp"
#include "refdata/RefDataMgr.hpp"
#include "refdata/RefFacilityData.hpp"
#include "support/AllocCounter.hpp"

namespace {

using cw::BuildingState;
using cw::EnumCurrencyType;
using cw::FacilityType;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kHourFrames = 60 * 60 * 60;

void InstallTables() {
  using E = EnumCurrencyType;
  struct Row {
    int index;
    FacilityType type;
    E in, out;
  };
  const Row rows[] = {
      {1000, FacilityType::MetalPoint, E::None, E::Metal},          {1001, FacilityType::GlassPoint, E::None, E::Glass},
      {1002, FacilityType::ResearchUnits, E::None, E::None},        {1003, FacilityType::Researchers, E::None, E::None},
      {1004, FacilityType::MetalPieceDevice, E::Metal, E::MetalPiece}, {1005, FacilityType::MetalStripDevice, E::Metal, E::MetalStrip},
      {1006, FacilityType::MetalCurvedDevice, E::Metal, E::MetalCurved}, {1007, FacilityType::Glass3Device, E::Glass, E::Glass3},
      {1008, FacilityType::Glass4Device, E::Glass, E::Glass4},      {1009, FacilityType::Paint, E::None, E::Paint},
  };
  cw::RefFacilityData::cacheMap.clear();
  for (const Row& r : rows) {
    auto row = std::make_shared<cw::RefFacilityData>();
    row->BuildIndex = r.index;
    row->FacilityType = r.type;
    row->MaxLevel = 1000000;  // never reached in an hour: the site keeps upgrading
    row->DefUnlock = r.index <= 1001;
    row->BaseGrass = 6;
    row->GrassAdd = 2;
    row->BaseIron = 8;
    row->IronAdd = 3;
    row->CreateTime = 2.0f;
    row->CurrencyType = r.in;
    row->ProductionType = r.out;
    cw::RefFacilityData::cacheMap.insert_or_assign(r.index, row);
  }
  cw::RefCarPart::cacheMap.clear();
  const std::vector<E> materials[] = {{E::Glass, E::Metal}, {E::MetalPiece}, {E::MetalStrip, E::Glass3}, {E::MetalCurved},
                                      {E::Glass4, E::Metal}, {E::Paint},     {E::Glass, E::MetalPiece},   {E::Paint, E::Glass3}};
  for (int i = 0; i < 8; ++i) {
    auto row = std::make_shared<cw::RefCarPart>();
    row->CarPartId = 1001 + i;
    row->CurrencyType = materials[i];
    row->CurrencyCount.assign(materials[i].size(), 6);
    row->Index = i;
    cw::RefCarPart::cacheMap.insert_or_assign(row->CarPartId, row);
  }
}

/// Marks frames in which a build starts, completes or the queue changes.
struct EventFlag {
  bool raised = false;
  void On(cw::Payload) { raised = true; }
};

/// One frame of player and crew: start what can start, hand one unit to each build, take one
/// unit from a resource point, refill an empty one, send a finished car away.
struct Player {
  cw::FacilityData* facilityTarget = nullptr;
  cw::BuildTaskData facilityTask;
  cw::BuildTaskData carTask;
  struct Crew : cw::IProductionWorker {
    int units = 0;
    void GetProduction() override { ++units; }
  } crew;

  void Frame() {
    cw::FacilityMgr& fm = cw::FacilityMgr::Instance();
    cw::CarMgr& cm = cw::CarMgr::Instance();
    if (!fm.IsBuilding())
      for (cw::FacilityData* f : fm.FacilityDataList())
        if (f->State() != BuildingState::Building && f->State() != BuildingState::WaitBuildOver && f->StartBuild(true)) break;
    Deliver(fm.GetAnyBuildingFacility(), facilityTask, [&](int index) { return fm.GetFacilityDataByID(index); });

    if (fm.IsCanBuildCar() && cm.GetAnyBuildingCarPart() == nullptr && carTask.IsEmpty()) {
      bool complete = true;
      for (cw::CarPartData* p : cm.CarPartDataList()) {
        complete = complete && p->State() == BuildingState::BuildOver;
        if (p->StartBuild(true)) break;
      }
      if (complete) cw::Send::SendMsg(cw::SendType::TryMoveCarToPark, {cw::MsgArg::Int(cm.GetRealCarLevel())});
    }
    Deliver(cm.GetAnyBuildingCarPart(), carTask, [&](int id) { return cm.GetCarParttDataByID(id); });

    for (cw::FacilityPointData* point : {fm.MetalFacility(), fm.GlassFacility()}) {
      if (point->ResCount() == 0) point->ResetCount();
      point->TryPutRawMaterial(&crew);
    }
  }

  // Takes a task of two from `build` when idle, then hands in one unit per frame.
  template <class Build, class Find>
  void Deliver(Build* build, cw::BuildTaskData& task, Find find) {
    if (task.IsEmpty() && build) task = build->GetTask(2);
    if (task.IsEmpty()) return;
    auto* target = find(task.BuildIndex);
    target->AddCurrency(task.CurrencyType, 1);
    if (--task.BuildCount == 0) task = {};
  }
};

void BM_EconomyHour(benchmark::State& state) {
  eng::log::SetStderrEnabled(false);
  std::uint64_t frames = 0, allocs = 0, steadyFrames = 0, steadyAllocs = 0;
  int levels = 0, cars = 0;
  for (auto _ : state) {
    state.PauseTiming();
    cw::ResetWorld();
    InstallTables();
    cw::InitManagers({"CurrencyMgr", "FacilityMgr", "CarMgr"});
    EventFlag flag;
    for (auto code : {cw::SendType::ScheduleChange, cw::SendType::FacilityLevelChange, cw::SendType::BuildCarTargetChange,
                      cw::SendType::MoveCarToParking, cw::SendType::AirPartComplete})
      cw::Send::RegisterMsg(code, cw::BroadcastCallBack::Of<&EventFlag::On>(&flag));
    Player player;
    state.ResumeTiming();
    for (int frame = 0; frame < kHourFrames; ++frame) {
      flag.raised = false;
      const auto before = benchsupport::AllocationCount();
      player.Frame();
      cw::FacilityMgr::Instance().Update(kFrame);
      const auto used = benchsupport::AllocationCount() - before;
      allocs += used;
      ++frames;
      // The first minute warms the bus's scratch lists and the listeners' vectors.
      if (!flag.raised && frame >= 3600) {
        steadyAllocs += used;
        ++steadyFrames;
      }
    }
    state.PauseTiming();
    levels = 0;
    for (const cw::FacilityData* f : cw::FacilityMgr::Instance().FacilityDataList()) levels += f->Level();
    cars = cw::CarMgr::Instance().CarLevelKey() - 1;
    cw::ResetWorld();
    state.ResumeTiming();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
  state.counters["steady_allocs_per_frame"] = static_cast<double>(steadyAllocs) / static_cast<double>(steadyFrames ? steadyFrames : 1);
  state.counters["steady_frames"] = static_cast<double>(steadyFrames);
  state.counters["facility_levels"] = levels;
  state.counters["cars_finished"] = cars;
  eng::log::SetStderrEnabled(true);
}
BENCHMARK(BM_EconomyHour)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- first session on the shipped tables ----
//
// The crew follows the timing rules of docs/balance.md (legs of `leg` seconds at speed 5, 0.5 s
// waits, two cycles per trip at each chain facility, 1 s at the build site); stock refills and
// crowding are left out. The player starts the next facility in BuildIndex order `reaction`
// seconds after the previous one stops collecting, then the research units' second level, and
// keeps the car going. Reports when the first build, the first car and each start happened.

struct SessionCrew {
  float leg = 2.0f;
  struct Worker {
    cw::BuildTaskData task;
    float busyUntil = 0.0f;
    float nextAsk = 0.0f;
  };
  std::vector<Worker> workers{1};

  /// Seconds for one trip of `units` of `material` at the current levels.
  float TripTime(cw::EnumCurrencyType material, int units) const {
    cw::FacilityMgr& fm = cw::FacilityMgr::Instance();
    const cw::FacilityData* lab = fm.GetFacilityData(FacilityType::Researchers);
    const float speed = 5.0f + 0.125f * static_cast<float>(lab ? lab->Level() : 0);
    float t = 1.0f;  // at the build site
    int legs = 1;
    for (const cw::FacilityData* f = fm.GetFacilityDataByProduction(material); f != nullptr;
         f = fm.GetFacilityDataByProduction(f->RefData().CurrencyType)) {
      ++legs;
      t += 0.5f + static_cast<float>(units) * (f->RefData().CreateTime / f->CreateSpeed() + 0.5f);
    }
    return t + static_cast<float>(legs) * leg * 5.0f / speed;
  }

  void Frame(float now) {
    cw::FacilityMgr& fm = cw::FacilityMgr::Instance();
    cw::CarMgr& cm = cw::CarMgr::Instance();
    const cw::FacilityData* office = fm.GetFacilityData(FacilityType::ResearchUnits);
    workers.resize(static_cast<std::size_t>((office ? office->Level() : 0) + 1));
    for (Worker& w : workers) {
      if (!w.task.IsEmpty()) {
        if (now < w.busyUntil) continue;
        if (w.task.TaskType == cw::WorkerTaskType::BuildFacility) {
          if (cw::FacilityData* f = fm.GetFacilityDataByID(w.task.BuildIndex)) f->AddCurrency(w.task.CurrencyType, w.task.BuildCount);
        } else if (cw::CarPartData* p = cm.GetCarParttDataByID(w.task.BuildIndex)) {
          p->AddCurrency(w.task.CurrencyType, w.task.BuildCount);
        }
        w.task = {};
        w.nextAsk = now + 1.0f;
      }
      if (now < w.nextAsk) continue;
      w.nextAsk = now + 1.0f;
      if (cw::FacilityData* f = fm.GetAnyBuildingFacility()) w.task = f->GetTask(2);
      else if (cw::CarPartData* p = cm.GetAnyBuildingCarPart()) w.task = p->GetTask(2);
      if (!w.task.IsEmpty()) w.busyUntil = now + TripTime(w.task.CurrencyType, w.task.BuildCount);
    }
  }
};

void BM_FirstSession(benchmark::State& state) {
  eng::log::SetStderrEnabled(false);
  const float reaction = static_cast<float>(state.range(0));
  float firstBuild = 0, firstCar = 0, longestGap = 0;
  int starts = 0;
  for (auto _ : state) {
    // The economy alone on the shipped tables: the modelled crew stands in for the workers, so
    // no scene and no worker manager (the simulation plays the whole game).
    cw::ResetWorld();
    eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
    cw::RefDataMgr::Instance().InitBasic();
    cw::InitManagers({"CurrencyMgr", "FacilityMgr", "CarMgr"});
    cw::FacilityMgr& fm = cw::FacilityMgr::Instance();
    cw::CarMgr& cm = cw::CarMgr::Instance();
    SessionCrew crew;
    float readyAt = 0.0f, lastStart = 0.0f;
    firstBuild = firstCar = longestGap = 0.0f;
    starts = 0;
    bool officeUpgraded = false;
    for (int frame = 0; frame < 40 * 60 * 60 && firstCar == 0.0f; ++frame) {
      const float now = static_cast<float>(frame) * kFrame;
      if (fm.IsBuilding()) readyAt = now + reaction;
      if (!fm.IsBuilding() && now >= readyAt) {
        cw::FacilityData* next = nullptr;
        for (cw::FacilityData* f : fm.FacilityDataList())
          if (f->Level() == 0 && f->State() == BuildingState::Lock) {
            next = f;
            break;
          }
        if (!next && !officeUpgraded) {
          cw::FacilityData* office = fm.GetFacilityData(FacilityType::ResearchUnits);
          if (office->Level() == 1 && office->State() == BuildingState::BuildOver) next = office;
        }
        if (next && next->StartBuild(true)) {
          if (next->Type() == FacilityType::ResearchUnits && next->Level() == 1) officeUpgraded = true;
          longestGap = std::max(longestGap, now - lastStart);
          lastStart = now;
          ++starts;
        }
      }
      if (cm.GetAnyBuildingCarPart() == nullptr && !cm.IsScheduleMax())
        for (cw::CarPartData* p : cm.CarPartDataList())
          if (p->State() == BuildingState::Lock && p->StartBuild(true)) break;
      crew.Frame(now);
      fm.Update(kFrame);
      if (firstBuild == 0.0f && fm.GetFacilityDataByID(1002)->Level() > 0) firstBuild = now;
      bool done = !cm.CarPartDataList().empty();
      for (const cw::CarPartData* p : cm.CarPartDataList()) done = done && p->State() == BuildingState::BuildOver;
      if (done) firstCar = now;
    }
    cw::ResetWorld();
  }
  state.counters["first_build_s"] = firstBuild;
  state.counters["first_car_min"] = firstCar / 60.0f;
  state.counters["longest_gap_between_starts_s"] = longestGap;
  state.counters["facility_starts"] = starts;
  eng::log::SetStderrEnabled(true);
}
BENCHMARK(BM_FirstSession)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
