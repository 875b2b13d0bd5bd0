#include "workers/WorkerTask.hpp"

#include <string>

#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "platform/log/Log.hpp"
#include "refdata/RefFacilityData.hpp"
#include "workers/WorkerAgent.hpp"

namespace cw {

void WorkerTask::SetData(const cw::BuildTaskData& data, WorkerAgent* worker) {
  BuildTaskData = data;
  Worker = worker;
  // A reused object must not carry the last errand's hands or target into this one.
  targetFacility = nullptr;
  targetCurrencyType = EnumCurrencyType::None;
  GetRequestFacility();
  facilityIndex = 0;
  TargetCount = 0;
  State = ItemState::Use;
}

void WorkerTask::ClearData() {
  Worker = nullptr;
  State = ItemState::None;
}

void WorkerTask::GetRequestFacility() {
  RequestFacilityList.clear();
  // Room for the longest chain from the first errand on: a reused task that meets a longer chain
  // later (as tables with more levels bring on) must not allocate in play.
  RequestFacilityList.reserve(kMaxChain);
  const FacilityMgr& facilities = FacilityMgr::Instance();
  FacilityData* f = facilities.GetFacilityDataByProduction(BuildTaskData.CurrencyType);
  while (f && static_cast<int>(RequestFacilityList.size()) < kMaxChain) {
    RequestFacilityList.insert(RequestFacilityList.begin(), f);
    f = facilities.GetFacilityDataByProduction(f->RefData().CurrencyType);
  }
  if (RequestFacilityList.empty()) targetCurrencyType = EnumCurrencyType::None;
  else targetFacility = RequestFacilityList.front();
}

bool WorkerTask::TryPutMaterialToMachine() {
  if (!targetFacility || !targetFacility->TryPutRawMaterial(Worker)) return false;
  if (targetCurrencyType != targetFacility->RefData().ProductionType) {
    targetCurrencyType = EnumCurrencyType::None;
    TargetCount = 0;
  }
  return true;
}

void WorkerTask::MachineCreateOver() {
  if (!targetFacility) return;
  targetCurrencyType = targetFacility->RefData().ProductionType;
  TargetCount += 1;
  if (TargetCount >= BuildTaskData.BuildCount) targetFacility = nullptr;
}

void WorkerTask::CreateNextMaterial() {
  if (BuildTaskData.CurrencyType == targetCurrencyType) {
    eng::log::Error("has target type");
    return;
  }
  if (facilityIndex + 1 < static_cast<int>(RequestFacilityList.size())) {
    facilityIndex += 1;
    targetFacility = RequestFacilityList[static_cast<std::size_t>(facilityIndex)];
    return;
  }
  eng::log::Error("no next machine: " + std::to_string(facilityIndex));
}

void WorkerTask::OnPutMaterail() {
  if (targetFacility) targetFacility->OnSetMaterial();
}

}  // namespace cw
