#include "sim/MaterialLedger.hpp"

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "economy/FacilityPointData.hpp"
#include "workers/WorkerMgr.hpp"
#include "workers/WorkerTask.hpp"
#include "workers/WorkerView.hpp"

namespace cw {
namespace {

template <class Fn>
void Crew(Fn&& fn) {
  const WorkerMgr& mgr = WorkerMgr::Instance();
  std::size_t i = 0;
  for (const auto& w : mgr.Workers()) fn(i++, *w);
  if (const WorkerView* extra = mgr.RewardWorker()) fn(i, *extra);
}

}  // namespace

MaterialLedger::MaterialLedger() {
  auto prime = [this](const IBuildData& build, int id) {
    for (const auto& [type, record] : build.BuildDataDic()) counts_[{id, static_cast<int>(type)}] = record->BuildCount();
  };
  for (const FacilityData* f : FacilityMgr::Instance().FacilityDataList()) prime(*f, f->BuildIndex());
  for (const CarPartData* p : CarMgr::Instance().CarPartDataList()) prime(*p, p->CarIndex());
  Send::RegisterMsg(SendType::FacilityCurrencyChange, BroadcastCallBack::Of<&MaterialLedger::OnCount>(this));
  Send::RegisterMsg(SendType::AirpartDataCountChange, BroadcastCallBack::Of<&MaterialLedger::OnCount>(this));
  Send::RegisterMsg(SendType::RewardComplete, BroadcastCallBack::Of<&MaterialLedger::OnRewardComplete>(this));
}

MaterialLedger::~MaterialLedger() {
  if (!Send::Exists()) return;
  Send::UnregisterMsg(SendType::FacilityCurrencyChange, BroadcastCallBack::Of<&MaterialLedger::OnCount>(this));
  Send::UnregisterMsg(SendType::AirpartDataCountChange, BroadcastCallBack::Of<&MaterialLedger::OnCount>(this));
  Send::UnregisterMsg(SendType::RewardComplete, BroadcastCallBack::Of<&MaterialLedger::OnRewardComplete>(this));
}

void MaterialLedger::OnCount(Payload p) {
  const int id = p[0].AsInt();
  const int value = p[2].AsInt();
  int& last = counts_[{id, static_cast<int>(p[1].AsEnum<EnumCurrencyType>())}];
  // A level gained or a new car sets a count back to 0; only rises are deliveries.
  if (value > last) {
    delivered_ += value - last;
    risesThisFrame_[id] += value - last;
  }
  last = value;
}

void MaterialLedger::OnRewardComplete(Payload p) {
  const int buildIndex = p[1].AsInt();
  const int type = static_cast<int>(p[0].AsEnum<WorkerTaskType>());
  // The reward filled the build's records just before this message: those units were granted.
  if (auto it = risesThisFrame_.find(buildIndex); it != risesThisFrame_.end()) {
    granted_ += it->second;
    it->second = 0;
  }
  // The workers on their way to it drop their tasks (they were told first); what they held, at
  // most their tasks' size as of the last frame, is gone.
  for (const OpenTask& t : tasks_)
    if (t.units > 0 && t.type == type && t.buildIndex == buildIndex) dropped_ += t.units;
}

void MaterialLedger::Update() {
  const FacilityMgr& fm = FacilityMgr::Instance();
  // Refills and rewards raise the stock; only a unit leaving with a worker lowers it.
  auto taken = [this](const FacilityPointData* p, int& last) {
    if (!p) return;
    if (last >= 0 && p->ResCount() < last) taken_ += last - p->ResCount();
    last = p->ResCount();
  };
  taken(fm.MetalFacility(), lastMetal_);
  taken(fm.GlassFacility(), lastGlass_);
  for (auto& [id, units] : risesThisFrame_) units = 0;

  Crew([this](std::size_t i, const WorkerView& worker) {
    if (i >= tasks_.size()) {
      tasks_.resize(i + 1);
      handingOver_.resize(i + 1, 0);
    }
    const WorkerTask* task = worker.TaskData().WorkerTask;
    tasks_[i] = task ? OpenTask{static_cast<int>(task->BuildTaskData.TaskType), task->BuildTaskData.BuildIndex,
                                task->BuildTaskData.BuildCount}
                     : OpenTask{};
    // A hand-over starts (its flight lands half a second later): input handed to a device that
    // is being built and needs that material is counted into the device's build as well.
    const bool handing = worker.IsWaitingForDelivery();
    if (handing && !handingOver_[i]) {
      const bool toDevice = task && task->BuildTaskData.CurrencyType != task->targetCurrencyType && task->targetFacility;
      if (toDevice && task->targetFacility->State() == BuildingState::Building &&
          task->targetFacility->BuildDataDic().Contains(task->targetCurrencyType))
        deviceCredits_ += task->TargetCount;
    }
    handingOver_[i] = handing ? 1 : 0;
  });
}

std::int64_t MaterialLedger::UnitsInOpenTasks() {
  std::int64_t n = 0;
  Crew([&n](std::size_t, const WorkerView& w) {
    if (const WorkerTask* task = w.TaskData().WorkerTask) n += task->BuildTaskData.BuildCount;
  });
  return n;
}

}  // namespace cw
