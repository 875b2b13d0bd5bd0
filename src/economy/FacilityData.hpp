#pragma once
// The live state of one facility: its level and the build that raises it (material collected,
// then a five-second construction timer), and the production cycle it runs for a worker.
#include <string>

#include "economy/BuildRefusal.hpp"
#include "economy/EventList.hpp"
#include "economy/IBuildData.hpp"
#include "economy/ProductionWorker.hpp"
#include "refdata/FacilityType.hpp"

namespace cw {

class RefFacilityData;

class FacilityData : public IBuildData {
 public:
  /// Length of the construction timer, seconds.
  static constexpr float CREATE_TIME = 5.0f;
  /// Minimum game time between two construction progress announcements, seconds.
  static constexpr float BUILD_TIME_STEP = 0.1f;
  static constexpr const char* LEVEL_KEY = "FACILITY_LEVEL";
  static constexpr const char* STATE_KEY = "FACILITY_STATE";
  /// Prefix of the requirement records' keys.
  static constexpr const char* RECORD_KEY = "Facility";

  /// Loads level and state (defaults by DefUnlock; out-of-range values are brought back with an
  /// error log), creates the metal then glass records and prices them for the level.
  explicit FacilityData(const RefFacilityData& row);

  // --- build ---
  int Level() const { return m_Level; }
  /// Stores the level, calls LevelChange(), writes the level key.
  void SetLevel(int value);
  bool IsUnlock() const { return m_Level > 0; }
  /// What keeps a first build or an upgrade from being allowed, in the order the rules are
  /// checked: None, MaxLevel, NeedsResearch, OthersBehind or NeedsPrevious.
  BuildRefusal WhyCannotBuild() const;
  /// May a first build or an upgrade start now (max level, research unlock, level spread,
  /// unlock order)?
  bool IsCanBuild() const { return WhyCannotBuild() == BuildRefusal::None; }
  /// The level-spread rule: at most one level above the lowest unfinished facility for the
  /// research units, two for every other facility.
  bool IsLevelCanBuild() const;
  /// What StartBuild would answer now: UnderWay unless the facility is at rest (Lock or
  /// BuildOver; a running timer always runs out), then WhyCannotBuild, then OtherCollecting while
  /// another facility still has units to hand out.
  BuildRefusal WhyCannotStart() const;
  /// Starts a build: Building, target-change and overlay messages, queued when asked. Refused,
  /// changing nothing, for the reason WhyCannotStart gives.
  BuildStart StartBuild(bool isAddSchedule);
  /// Rewarded completion: every record met, the level gained at once, RewardComplete sent.
  void RewardComplete();
  /// Gains one level (state, level, analytics, messages, new costs, queue).
  void BuildComplete();
  /// A delivery task of at most `capacity` units, metal before glass; empty when nothing is left.
  BuildTaskData GetTask(int capacity);
  /// True when every missing unit is promised to a worker.
  bool IsAllTaskComplete() const;
  /// Completion check run after every delivery: Building with every record met → WaitBuildOver.
  void CheckBuildComplete();

  // --- production ---
  /// Starts a production cycle for `worker`; refused while one runs or while the facility is
  /// locked.
  bool TryPutRawMaterial(IProductionWorker* worker);
  /// A worker handed its material in; nothing to do for this kind of facility.
  void OnSetMaterial() {}

  /// Construction timer, then the production step. Allocates nothing.
  void Update(float deltaTime);

  // --- IBuildData ---
  std::string GetSaveKey(const std::string& key) const override;
  float GetProgress() const override { return SumProgress(); }
  float GetBuildProgress() const override { return curBuildTime / CREATE_TIME; }
  WorkerTaskType GetTaskType() const override { return WorkerTaskType::BuildFacility; }
  /// Glass or metal while Building goes to its record; anything else is dropped silently.
  void AddCurrency(EnumCurrencyType type, int count) override;

  virtual void LevelChange() {}
  /// May the running cycle advance this frame?
  virtual bool IsCanProduction() const { return true; }
  /// Ends a cycle: the worker gets its unit, then EndProductEvent.
  virtual void EndProduction();

  /// "M" + the table's icon.
  std::string GetIconName() const;

  const RefFacilityData& RefData() const { return *refData_; }
  int BuildIndex() const;
  cw::FacilityType Type() const;
  int MaxLevel() const;
  float CreateSpeed() const { return createSpeed_; }
  bool IsProduction() const { return isProduction_; }
  float CurBuildTime() const { return curBuildTime; }
  float ProductionTime() const { return productionTime; }
  IProductionWorker* WorkerView() const { return workerView; }

  EventList<> StartProductEvent;
  EventList<IProductionWorker*> EndProductEvent;

 protected:
  int m_Level = 0;

 private:
  void LevelDataStep();

  float createSpeed_ = 1.0f;
  bool isProduction_ = false;
  float curBuildTime = 0.0f;
  float tempBuildTime = 0.0f;
  float productionTime = 0.0f;
  IProductionWorker* workerView = nullptr;
  const RefFacilityData* refData_;
  std::string levelKey_;
};

}  // namespace cw
