#pragma once
// Owns every part of the car, the number of the car being built and the part queue; notices the
// finished car, sends it to parking and begins the next, dearer one.
#include <memory>
#include <vector>

#include "core/Send.hpp"
#include "core/Singleton.hpp"
#include "economy/BuildQueue.hpp"

namespace cw {

class FacilityData;

class CarPartData;

class CarMgr : public Singleton<CarMgr> {
 public:
  static constexpr int MAX_SCHEDULE = 2;
  /// Highest car level: the level after it stays at it (its costs saturate long before).
  static constexpr int MAX_CAR_LEVEL = 2147483647;
  static constexpr const char* CAR_LEVEL_KEY = "CAR_LEVEL_KEY";
  static constexpr const char* CAR_RECORD_LIST = "CAR_RECORD_LIST";
  /// The car level whose completion analytics has already counted, so a restart with the finished
  /// car still in the showcase does not count it again.
  static constexpr const char* CAR_COMPLETE_REPORTED = "CAR_COMPLETE_REPORTED";

  ~CarMgr() override;

  /// Loads the car level, creates the parts in table order, restores the queue, registers the
  /// handlers. Call once, after the facility manager.
  void Init();
  void Clear();

  int CarLevelKey() const { return carLevelKey_; }
  /// Stores and saves the car level.
  void SetCarLevelKey(int value);

  /// The part with that id; null after the error "CarPart ID is Error: " + id.
  CarPartData* GetCarParttDataByID(int id) const;
  /// The model number: 1 at odd car levels, 2 at even ones.
  int GetRealCarLevel() const { return RealCarLevelOf(carLevelKey_); }
  static int RealCarLevelOf(int carLevel);
  bool IsBuildingCar() const;
  /// The first Building part that still has units to hand out.
  CarPartData* GetAnyBuildingCarPart() const;
  /// The facility whose material the crew fetches instead while `part` is Building with units
  /// nobody was sent for: workers take facility material first, so such a part waits until that
  /// facility's last units are promised. Null when the part is not waiting on a facility.
  static const FacilityData* FacilityAheadOf(const CarPartData& part);
  /// Share of the whole car built, walking parts in order up to the first one not begun.
  float GetBuildAllProgress() const;
  /// How many parts of the current car are complete (BuildOver).
  int CompletePartCount() const;
  /// The part queue (economy/BuildQueue.hpp holds its rules), saved as part ids; the lift moves
  /// on (FreshLiftStep) each time a new head is asked to start.
  BuildQueue<CarPartData>& Schedule() { return schedule_; }
  const BuildQueue<CarPartData>& Schedule() const { return schedule_; }
  bool IsScheduleMax() const { return schedule_.IsFull(); }
  /// Appends unless queued (no maximum enforced), saves, announces ScheduleChange.
  void AddSchedule(CarPartData* part);
  /// Removes; the new head is asked to start and FreshLiftStep sent; saves; ScheduleChange last.
  void RemoveSchedule(CarPartData* part);
  bool HasCanBuild() const;
  /// With every part BuildOver: analytics "CompleteZadazi" (once per car level, also across
  /// restarts) and the showcase window. During Init it does nothing: play begins with this check.
  void CheckComplete();
  /// Every part of the current car is BuildOver (the car is shown off until it leaves).
  bool IsCarComplete() const;
  /// Empties the queue (saved) and resets every part for the current level.
  void ClearCompleteCar();
  /// Rewarded completion of the first Building part.
  void CompleteCurCarPart();
  /// Writes the queue's id list.
  void SaveData() const;

  const std::vector<CarPartData*>& CarPartDataList() const { return carPartDataList_; }
  const std::vector<CarPartData*>& ScheduleList() const { return schedule_.Entries(); }

 private:
  friend class Singleton<CarMgr>;
  CarMgr();  // out of line: the records are incomplete types here

  void OnAirPartComplete(Payload);
  void OnTrySaveData(Payload);
  void OnTryMoveCarToPark(Payload);
  void OnCheatCarComplete(Payload);
  void OnCheatResetCar(Payload);

  std::vector<std::unique_ptr<CarPartData>> owned_;
  std::vector<CarPartData*> carPartDataList_;
  BuildQueue<CarPartData> schedule_;
  int carLevelKey_ = 1;
  bool registered_ = false;
  bool loading_ = false;
};

}  // namespace cw
