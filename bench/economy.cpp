// The economy alone for one simulated hour at 60 frames per second: every facility built and
// upgraded in turn, car parts started and delivered unit by unit, finished cars sent to parking,
// all through the game's own calls. Reports frames per second and heap allocations per frame,
// overall and in steady frames (frames where no build starts, completes or changes queue).
#include <benchmark/benchmark.h>

#include <memory>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "core/Send.hpp"
#include "core/TestWorld.hpp"
#include "economy/CurrencyMgr.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "economy/FacilityPointData.hpp"
#include "platform/log/Log.hpp"
#include "refdata/RefCarPart.hpp"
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
    cw::ResetWorldForTests();
    InstallTables();
    cw::CurrencyMgr::Instance().Init();
    cw::FacilityMgr::Instance().Init();
    cw::CarMgr::Instance().Init();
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
    cw::ResetWorldForTests();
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

}  // namespace

BENCHMARK_MAIN();
