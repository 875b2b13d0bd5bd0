#pragma once
// Owns every facility of the site: creates them from the facility table, advances them every
// frame, keeps the build queue and answers the questions other parts ask about facilities.
#include <climits>
#include <memory>
#include <vector>

#include "core/Send.hpp"
#include "core/Singleton.hpp"
#include "economy/BuildQueue.hpp"
#include "economy/BuildingState.hpp"
#include "refdata/EnumCurrencyType.hpp"
#include "refdata/FacilityType.hpp"

namespace cw {

class FacilityData;
class FacilityPointData;

class FacilityMgr : public Singleton<FacilityMgr> {
 public:
  static constexpr const char* FACILITY_RECORD_LIST = "FACILITY_RECORD_LIST";
  /// Queue length at which the queue counts as full.
  static constexpr int MAX_SCHEDULE = 2;
  /// GetMiniFacilityLevel when every facility is at its maximum.
  static constexpr int NO_MINI_LEVEL = INT_MAX;

  ~FacilityMgr() override;

  /// Creates the facilities in table order, restores the queue, derives the flags, registers
  /// the handlers. Call once, after the tables are loaded.
  void Init();
  /// Advances every facility by the frame time, in table order. Allocates nothing.
  void Update();
  void Update(float deltaTime);
  void Clear();

  FacilityData* GetFacilityData(FacilityType type) const;
  FacilityData* GetFacilityDataByID(int buildIndex) const;
  /// The first facility producing `material`; none for None.
  FacilityData* GetFacilityDataByProduction(EnumCurrencyType material) const;
  /// Lowest level among facilities below their maximum; NO_MINI_LEVEL when none is.
  int GetMiniFacilityLevel() const;
  /// The first facility in Building that still has units to hand out.
  FacilityData* GetAnyBuildingFacility() const;
  bool IsBuilding() const { return GetAnyBuildingFacility() != nullptr; }
  /// Rewarded completion of the first facility in Building.
  void CompleteCurFacility();
  /// The build queue (economy/BuildQueue.hpp holds its rules), saved as BuildIndex values.
  BuildQueue<FacilityData>& Schedule() { return schedule_; }
  const BuildQueue<FacilityData>& Schedule() const { return schedule_; }
  bool IsScheduleMax() const { return schedule_.IsFull(); }
  /// Appends unless queued, saves the queue, announces ScheduleChange (also when nothing changed).
  void AddSchedule(FacilityData* facility);
  /// Removes, asks the new head to start, saves the queue, announces ScheduleChange.
  void RemoveSchedule(FacilityData* facility);
  /// The facility button's "new" mark.
  bool HasCanBuild() const;
  /// Writes the queue's BuildIndex list.
  void SaveSchedule() const;

  bool IsResearchUnlock() const { return isResearchUnlock_; }
  bool IsCanBuildCar() const { return isCanBuildCar_; }
  const std::vector<FacilityData*>& FacilityDataList() const { return facilityDataList_; }
  const std::vector<FacilityData*>& ScheduleList() const { return schedule_.Entries(); }
  FacilityPointData* MetalFacility() const { return metalFacility_; }
  FacilityPointData* GlassFacility() const { return glassFacility_; }

 private:
  friend class Singleton<FacilityMgr>;
  FacilityMgr();  // out of line: the records are incomplete types here

  void RefreshCanBuildCar();
  void OnTrySaveData(Payload);
  void OnFacilityLevelChange(Payload payload);
  void OnUnlockAllFacility(Payload);

  std::vector<std::unique_ptr<FacilityData>> owned_;
  std::vector<FacilityData*> facilityDataList_;
  BuildQueue<FacilityData> schedule_;
  FacilityPointData* metalFacility_ = nullptr;
  FacilityPointData* glassFacility_ = nullptr;
  bool isResearchUnlock_ = false;
  bool isCanBuildCar_ = false;
  bool registered_ = false;
};

}  // namespace cw
