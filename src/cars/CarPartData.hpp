#pragma once
// The live state of one part of the car: its build state, one requirement per material priced by
// the car level, the facilities that must stand before it can start, and the chain to the part
// before it.
#include <string>
#include <vector>

#include "economy/BuildRefusal.hpp"
#include "economy/IBuildData.hpp"

namespace cw {

class RefCarPart;
class FacilityData;

class CarPartData final : public IBuildData {
 public:
  static constexpr const char* STATE_KEY = "CAR_PART_STATE";
  /// Prefix of the requirement records' keys.
  static constexpr const char* RECORD_KEY = "CarPart";
  /// Id of the first part of a car.
  static constexpr int FIRST_PART_ID = 1001;

  /// Loads the state (stored directly) and builds the records at the current car level.
  explicit CarPartData(const RefCarPart& row);

  /// Back to Lock for the next car: delivered counts 0, records rebuilt at the current level.
  void RestData();
  /// What StartBuild would answer now: UnderWay while Building, Finished once BuildOver,
  /// NeedsPrevious until the part before is complete, NeedsFacilities until the facilities
  /// making its materials stand.
  BuildRefusal WhyCannotStart();
  /// Starts the part when the part before is complete and its facilities stand; queued when asked.
  /// Refused, changing nothing and sending nothing, for the reason WhyCannotStart gives.
  BuildStart StartBuild(bool isAddSchedule);
  /// Every record met at once, the completion check, then RewardComplete.
  void RewardComplete();
  /// The completion check on its own: a Building part with every material delivered completes.
  void CheckComplete();
  /// A delivery task of at most `capacity` units, materials strictly in row order.
  BuildTaskData GetTask(int capacity);

  CarPartData* GetPrePartData();
  bool IsPreComplete();
  bool IsPreBuilding();
  bool IsPreInBuilding() const;
  bool IsFacReady() const;
  bool IsCanBuild();
  bool IsAllComplete() const;
  bool IsAllTaskComplete() const;
  /// "Zadazi" + id at odd car levels, + (id + 1000) at even ones.
  std::string GetIconName() const;

  // --- IBuildData ---
  std::string GetSaveKey(const std::string& key) const override;
  float GetProgress() const override { return SumProgress(); }
  WorkerTaskType GetTaskType() const override { return WorkerTaskType::BuildCar; }
  /// Delivery; a material the part does not need is logged and dropped.
  void AddCurrency(EnumCurrencyType type, int count) override;

  int CarIndex() const { return carIndex_; }
  const RefCarPart& RefData() const { return *refData_; }
  const std::vector<FacilityData*>& NeedFacilityDataList() const { return needFacilityDataList_; }

 private:
  void BuildRecords();

  int carIndex_;
  const RefCarPart* refData_;
  std::vector<FacilityData*> needFacilityDataList_;
  CarPartData* preCarPartData_ = nullptr;
};

}  // namespace cw
