#pragma once
// A resource point (glass or metal): a facility whose production draws on a stock that the refill
// truck tops up. Its stock is what the top bar shows as the player's glass and metal.
#include "economy/FacilityData.hpp"

namespace cw {

class FacilityPointData final : public FacilityData {
 public:
  static constexpr const char* FACILITY_RES_POINT_COUNT = "FACILITY_RES_POINT_COUNT";
  /// Units per level of stock: metal point 24, any other point 12.
  static constexpr int METAL_UNIT = 24;
  static constexpr int OTHER_UNIT = 12;

  /// Loads the stock (default: full for the level); a negative saved stock becomes 0 with an
  /// error log. Nothing is announced.
  explicit FacilityPointData(const RefFacilityData& row);

  /// MaxResCount := clamp(Level, 1, 2) * unit.
  void RefreshData();
  int ResCount() const { return resCount_; }
  int GetResCount() const { return resCount_; }
  int MaxResCount() const { return maxResCount_; }
  /// Stores max(0, value), saves and announces FacilityResCountChange [stock].
  void SetResCount(int value);
  /// Refill: to RefillCount(); a larger stock (granted while the truck was out) is kept.
  void ResetCount();
  /// The stock a refill brings: MaxResCount, plus one unit per level above 2 (saturating).
  int RefillCount() const { return RefillCountAt(m_Level); }
  /// The same at `level`.
  int RefillCountAt(int level) const;
  /// Adds stock (rewards may go past MaxResCount).
  void AddCount(int count);
  /// Refill truck travel time, seconds: 5 / (1 + (Level - 1) * 0.3).
  float GetTransportMoveTime() const;
  int Unit() const;

  void LevelChange() override { RefreshData(); }
  bool IsCanProduction() const override { return resCount_ > 0; }
  /// The worker gets its unit and EndProductEvent runs, then one unit leaves the stock, then
  /// ProductionMinusEvent.
  void EndProduction() override;

  EventList<> ProductionMinusEvent;

 private:
  int resCount_ = 0;
  int maxResCount_ = 0;
  std::string resKey_;
};

}  // namespace cw
