#pragma once
// One errand of one worker: bring BuildCount units of a material to a build site, walking the
// production chain that makes it (raw resource point first, the final producer last).
#include <cstdint>
#include <vector>

#include "core/ItemState.hpp"
#include "refdata/EnumCurrencyType.hpp"
#include "economy/BuildTaskData.hpp"
#include "economy/WorkerTaskType.hpp"

namespace cw {

class FacilityData;
class WorkerAgent;


class WorkerTask {
 public:
  /// Longest production chain walked (raw source included).
  static constexpr int kMaxChain = 11;

  /// Binds the reservation and the worker and works out the chain. A reused task starts like a
  /// new one: nothing held, first chain facility as target.
  void SetData(const cw::BuildTaskData& data, WorkerAgent* worker);
  void ClearData();

  /// Hands the held material to the target facility and starts its production cycle; false (and
  /// nothing changed) when there is no target or the facility refuses.
  bool TryPutMaterialToMachine();
  /// One production cycle of the target facility ended for this worker.
  void MachineCreateOver();
  /// Moves on to the next facility of the chain.
  void CreateNextMaterial();
  void OnPutMaterail();
  bool IsEnoughProductionCount() const { return TargetCount >= BuildTaskData.BuildCount; }
  bool HasTargetCurrency() const { return BuildTaskData.CurrencyType == targetCurrencyType; }

  ItemState State = ItemState::None;
  WorkerAgent* Worker = nullptr;
  /// Units of targetCurrencyType the worker holds.
  int TargetCount = 0;
  cw::BuildTaskData BuildTaskData;
  /// The chain facility the worker heads for or waits at; null once it holds this facility's
  /// whole output for the task.
  FacilityData* targetFacility = nullptr;
  /// What the worker holds; None before the first unit and after handing input to a device.
  EnumCurrencyType targetCurrencyType = EnumCurrencyType::None;
  std::vector<FacilityData*> RequestFacilityList;
  int facilityIndex = 0;

 private:
  void GetRequestFacility();
};

/// What the worker manager hands a worker: the kind and the task (null for None).
struct WorkerTaskData {
  cw::WorkerTaskType WorkerTaskType = cw::WorkerTaskType::None;
  cw::WorkerTask* WorkerTask = nullptr;
};

}  // namespace cw
