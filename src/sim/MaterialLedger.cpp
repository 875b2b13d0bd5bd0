#include "sim/MaterialLedger.hpp"

#include <algorithm>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "economy/FacilityPointData.hpp"
#include "workers/WorkerMgr.hpp"
#include "workers/WorkerTask.hpp"
#include "workers/WorkerAgent.hpp"

namespace cw {
namespace {

template <class Fn>
void Crew(Fn&& fn) {
  const WorkerMgr& mgr = WorkerMgr::Instance();
  std::size_t i = 0;
  for (const auto& w : mgr.Workers()) fn(i++, *w);
  if (const WorkerAgent* extra = mgr.RewardWorker()) fn(i, *extra);
}

}  // namespace

MaterialLedger::MaterialLedger() {
  auto prime = [this](const IBuildData& build, int id) {
    for (const auto& [type, record] : build.BuildDataDic())
      counts_[Key(build.GetTaskType(), id, type)] = record->BuildCount();
  };
  for (const FacilityData* f : FacilityMgr::Instance().FacilityDataList()) prime(*f, f->BuildIndex());
  for (const CarPartData* p : CarMgr::Instance().CarPartDataList()) prime(*p, p->CarIndex());
  const FacilityMgr& fm = FacilityMgr::Instance();
  if (fm.MetalFacility()) lastMetal_ = fm.MetalFacility()->ResCount();
  if (fm.GlassFacility()) lastGlass_ = fm.GlassFacility()->ResCount();
  Send::RegisterMsg(SendType::FacilityResCountChange, BroadcastCallBack::Of<&MaterialLedger::OnStock>(this));
  Send::RegisterMsg(SendType::FacilityCurrencyChange, BroadcastCallBack::Of<&MaterialLedger::OnFacilityCount>(this));
  Send::RegisterMsg(SendType::AirpartDataCountChange, BroadcastCallBack::Of<&MaterialLedger::OnPartCount>(this));
  Send::RegisterMsg(SendType::RewardComplete, BroadcastCallBack::Of<&MaterialLedger::OnRewardComplete>(this));
}

MaterialLedger::~MaterialLedger() {
  if (!Send::Exists()) return;
  Send::UnregisterMsg(SendType::FacilityResCountChange, BroadcastCallBack::Of<&MaterialLedger::OnStock>(this));
  Send::UnregisterMsg(SendType::FacilityCurrencyChange, BroadcastCallBack::Of<&MaterialLedger::OnFacilityCount>(this));
  Send::UnregisterMsg(SendType::AirpartDataCountChange, BroadcastCallBack::Of<&MaterialLedger::OnPartCount>(this));
  Send::UnregisterMsg(SendType::RewardComplete, BroadcastCallBack::Of<&MaterialLedger::OnRewardComplete>(this));
}

void MaterialLedger::OnFacilityCount(Payload p) { OnCount(WorkerTaskType::BuildFacility, p); }
void MaterialLedger::OnPartCount(Payload p) { OnCount(WorkerTaskType::BuildCar, p); }

void MaterialLedger::OnCount(WorkerTaskType kind, Payload p) {
  const int id = p[0].AsInt();
  const int value = p[2].AsInt();
  int& last = counts_[Key(kind, id, p[1].AsEnum<EnumCurrencyType>())];
  // A level gained or a new car sets a count back to 0; only rises are deliveries.
  if (value > last) {
    const int material = static_cast<int>(p[1].AsEnum<EnumCurrencyType>());
    // Input landing at a device that counts it into its own build. Only the landing worker's
    // own hand-over may be credited: another worker's input to the same device may still be in
    // the air, and crediting it here would leave this landing's entry to be dropped uncredited.
    if (kind == WorkerTaskType::BuildFacility)
      Crew([&](std::size_t i, const WorkerAgent& worker) {
        if (i >= handOvers_.size() || !worker.IsLandingDelivery()) return;
        OpenTask& h = handOvers_[i];
        if (h.held > 0 && h.target && h.target->BuildIndex() == id && h.material == material) {
          deviceCredits_ += std::min(h.held, value - last);
          h.held = 0;
        }
      });
    delivered_ += value - last;
    risesThisFrame_[Key(kind, id, EnumCurrencyType::None)] += value - last;
  }
  last = value;
}

void MaterialLedger::OnStock(Payload) {
  // The announcement carries only the new stock; the point that sent it is the one whose stock
  // differs from what was last seen (each change is announced, so only one can).
  const FacilityMgr& fm = FacilityMgr::Instance();
  auto seen = [this](const FacilityPointData* point, int& last) {
    if (!point || point->ResCount() == last) return;
    if (point->ResCount() < last) taken_ += last - point->ResCount();
    last = point->ResCount();
  };
  seen(fm.MetalFacility(), lastMetal_);
  seen(fm.GlassFacility(), lastGlass_);
}

void MaterialLedger::OnRewardComplete(Payload p) {
  const int buildIndex = p[1].AsInt();
  const int type = static_cast<int>(p[0].AsEnum<WorkerTaskType>());
  // The reward filled the build's records just before this message: those units were granted.
  if (auto it = risesThisFrame_.find(Key(p[0].AsEnum<WorkerTaskType>(), buildIndex, EnumCurrencyType::None));
      it != risesThisFrame_.end()) {
    granted_ += it->second;
    it->second = 0;
  }
  // The workers on their way to it drop their tasks (they were told first); what they held, at
  // most their tasks' size as of the last frame, is gone.
  for (const OpenTask& t : tasks_)
    if (t.units > 0 && t.type == type && t.buildIndex == buildIndex) dropped_ += t.units;
}

void MaterialLedger::Update() {
  for (auto& [id, units] : risesThisFrame_) units = 0;

  Crew([this](std::size_t i, const WorkerAgent& worker) {
    if (i >= tasks_.size()) {
      tasks_.resize(i + 1);
      handingOver_.resize(i + 1, 0);
      handOvers_.resize(i + 1);
    }
    // A hand-over starts (its flight lands half a second later): input for a chain facility is
    // remembered until it lands (OnCount). The worker may already have handed it in this frame,
    // so what it held is read from the last one.
    const bool handing = worker.IsWaitingForDelivery();
    const OpenTask& before = tasks_[i];
    if (!handing) handOvers_[i] = {};
    else if (!handingOver_[i] && before.target && before.held > 0) handOvers_[i] = before;
    const WorkerTask* task = worker.TaskData().WorkerTask;
    OpenTask now;
    if (task) {
      now.type = static_cast<int>(task->BuildTaskData.TaskType);
      now.buildIndex = task->BuildTaskData.BuildIndex;
      now.units = task->BuildTaskData.BuildCount;
      // Holding input for the next chain facility (not yet the ordered material).
      if (task->BuildTaskData.CurrencyType != task->targetCurrencyType && task->targetCurrencyType != EnumCurrencyType::None) {
        now.target = task->targetFacility;
        now.material = static_cast<int>(task->targetCurrencyType);
        now.held = task->TargetCount;
      }
    }
    tasks_[i] = now;
    handingOver_[i] = handing ? 1 : 0;
  });
}

std::int64_t MaterialLedger::UnitsInOpenTasks() {
  std::int64_t n = 0;
  Crew([&n](std::size_t, const WorkerAgent& w) {
    if (const WorkerTask* task = w.TaskData().WorkerTask) n += task->BuildTaskData.BuildCount;
  });
  return n;
}

}  // namespace cw
