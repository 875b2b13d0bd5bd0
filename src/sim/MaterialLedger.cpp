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
  // A level gained or a new car sets delivered counts back to 0; only rises are deliveries.
  std::size_t i = 0;
  auto delivered = [&](const IBuildData& build) {
    for (const auto& [type, record] : build.BuildDataDic()) {
      if (i == lastDelivered_.size()) lastDelivered_.push_back(0);
      const int now = record->BuildCount();
      if (primed_ && now > lastDelivered_[i]) delivered_ += now - lastDelivered_[i];
      lastDelivered_[i++] = now;
    }
  };
  for (const FacilityData* f : fm.FacilityDataList()) delivered(*f);
  for (const CarPartData* p : CarMgr::Instance().CarPartDataList()) delivered(*p);
  // A hand-over starts (its flight lands half a second later): input handed to a device that is
  // being built and needs that material is counted into the device's build as well.
  const auto& crew = WorkerMgr::Instance().Workers();
  if (handingOver_.size() < crew.size()) handingOver_.resize(crew.size(), 0);
  for (std::size_t w = 0; w < crew.size(); ++w) {
    const WorkerView& worker = *crew[w];
    const bool handing = worker.IsWaitingForDelivery();
    if (handing && !handingOver_[w]) {
      const WorkerTask* task = worker.TaskData().WorkerTask;
      const bool toDevice = task && task->BuildTaskData.CurrencyType != task->targetCurrencyType && task->targetFacility;
      if (toDevice && task->targetFacility->State() == BuildingState::Building &&
          task->targetFacility->BuildDataDic().Contains(task->targetCurrencyType))
        deviceCredits_ += task->TargetCount;
    }
    handingOver_[w] = handing ? 1 : 0;
  }
  // What a saved game had delivered before the run is not this run's delivery.
  primed_ = true;
}

std::int64_t MaterialLedger::UnitsInOpenTasks() {
  std::int64_t n = 0;
  for (const auto& w : WorkerMgr::Instance().Workers())
    if (const WorkerTask* task = w->TaskData().WorkerTask) n += task->BuildTaskData.BuildCount;
  return n;
}

}  // namespace cw
