#pragma once
// One material requirement of a build: units needed at the owner's level, delivered (saved),
// promised to workers on their way, and still to hand out. The split lets several workers be sent
// to one build without over-delivering.
#include <string>
#include <string_view>

#include "core/SendType.hpp"
#include "economy/BuildingState.hpp"
#include "refdata/EnumCurrencyType.hpp"

namespace cw {

class BuildData {
 public:
  /// Reads the delivered count saved under GetSaveKey() (default 0) and assigns it through the
  /// setter, so construction writes the key back and announces the count once. A negative saved
  /// count is brought to 0 with an error log.
  BuildData(int buildID, std::string saveKey, SendType sendType, EnumCurrencyType currencyType, int baseCount, int addCount);
  virtual ~BuildData() = default;
  BuildData(const BuildData&) = delete;
  BuildData& operator=(const BuildData&) = delete;

  /// "BuildData_{SaveKey}_{currency}", computed once.
  virtual const std::string& GetSaveKey() const { return fullKey_; }
  /// CostCount := BaseCount + level * AddCount (32-bit ints), then the left count.
  virtual void SetCost(int level);
  /// The requirement is met at once (rewarded completion).
  virtual void BuildComplete();
  virtual bool IsBuildComplete() const { return BuildCount() >= CostCount(); }
  /// A car part starts over for the next car: delivered 0, left = cost - promised.
  virtual void Reset();

  /// Stores, saves and announces [BuildID, CurrencyType, value] on the record's code.
  void SetBuildCount(int value);
  /// A worker took `count` units of this material.
  void AddTaskCount(int count);
  /// A delivery of `count` units: promised down, delivered up (clamped to the cost, announced a
  /// second time when clamped), left recomputed, then `onDone` (may be null).
  template <class Fn>
  void AddBuildCount(int count, Fn&& onDone) {
    ApplyDelivery(count);
    onDone();
  }
  void AddBuildCount(int count) { ApplyDelivery(count); }
  /// The owner gained a level: start again from nothing at the new cost.
  void ClearBuildCount();
  /// Brings a loaded count above the cost back to the cost (error log); call after SetCost.
  void ClampLoadedCount();

  /// Delivered share; 0 when nothing is required.
  float GetProgress() const;
  /// "BuildCount/CostCount".
  std::string GetProgressDes() const;

  EnumCurrencyType CurrencyType() const { return currencyType_; }
  int CostCount() const { return costCount_; }
  int TaskCount() const { return taskCount_; }
  int TaskLeftCount() const { return taskLeftCount_; }
  const std::string& SaveKey() const { return saveKey_; }
  int BaseCount() const { return baseCount_; }
  int AddCount() const { return addCount_; }
  int BuildID() const { return buildID_; }
  cw::SendType SendType() const { return sendType_; }
  int BuildCount() const { return buildCount_; }

 protected:
  /// For derived records with their own key form: `keyPrefix` goes in front of the base key.
  BuildData(std::string_view keyPrefix, int buildID, std::string saveKey, cw::SendType sendType, EnumCurrencyType currencyType,
            int baseCount, int addCount);
  void SetCostCount(int cost);
  void RecomputeLeft();

 private:
  void LoadSaved();
  void ApplyDelivery(int count);

  EnumCurrencyType currencyType_;
  int costCount_ = 0;
  int taskCount_ = 0;
  int taskLeftCount_ = 0;
  std::string saveKey_;
  int baseCount_;
  int addCount_;
  int buildID_;
  cw::SendType sendType_;
  int buildCount_ = 0;
  std::string fullKey_;
};

/// A car part's requirement: priced by the car level, saved under "Car_BuildData_...".
class CarBuildData final : public BuildData {
 public:
  CarBuildData(int buildID, std::string saveKey, cw::SendType sendType, EnumCurrencyType currencyType, int baseCount, int addCount);
  /// CostCount := trunc((1 + (level - 1) * 0.5f) * base), in 32-bit floats.
  void SetCost(int level) override;
  bool IsBuildComplete() const override { return BuildCount() >= CostCount(); }

  /// The car-part cost formula on its own (tables and tools use it too).
  static int CostFor(int level, int baseCount);
};

}  // namespace cw
