#pragma once
// One row of the car-part table: a part of every car, in build order, with the materials and
// base amounts it needs at car level 1.
#include <string>
#include <string_view>
#include <vector>

#include "refdata/D2TableMgr.hpp"
#include "refdata/EnumCurrencyType.hpp"
#include "refdata/RefBase.hpp"

namespace cw {

class RefCarPart : public RefBase {
 public:
  static constexpr std::string_view ClassName = "RefCarPart";

  /// Unique part number and map key; parts are built in id order from 1001.
  int CarPartId = 0;
  /// Name shown in the car window.
  std::string PartName;
  /// The materials the part needs, one requirement each, in this order.
  std::vector<EnumCurrencyType> CurrencyType;
  /// Base amount per material, position by position; never shorter than CurrencyType.
  std::vector<int> CurrencyCount;
  /// The part's group of model pieces in the car model; equals its row position (0..7).
  int Index = 0;

  std::string GetFirstKeyName() const override { return "CarPartId"; }
  std::string_view GetClassName() const override { return ClassName; }
  /// Fails the row when CurrencyCount has fewer elements than CurrencyType.
  void LoadByLine(const TableRow& row, int lineIndex) override;

  static RefMap<int, RefCarPart> cacheMap;
};

}  // namespace cw
