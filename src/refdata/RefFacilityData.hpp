#pragma once
// One row of the facility table: a building of the factory site with its costs per level,
// production time, input and output material, texts and icon.
#include <memory>
#include <string>
#include <string_view>

#include "refdata/D2TableMgr.hpp"
#include "refdata/EnumCurrencyType.hpp"
#include "refdata/FacilityType.hpp"
#include "refdata/RefBase.hpp"

namespace cw {

class RefFacilityData : public RefBase {
 public:
  static constexpr std::string_view ClassName = "RefFacilityData";

  /// Unique facility number, map key and unlock order (1000 first, then one after another).
  int BuildIndex = 0;
  ::cw::FacilityType FacilityType = ::cw::FacilityType::MetalPoint;
  /// Highest level; no upgrade from here.
  int MaxLevel = 0;
  /// Built from the start: level 1, BuildOver, when nothing is saved.
  bool DefUnlock = false;
  /// Build material goes to the research units facility instead of this one.
  bool UseResearch = false;
  /// Glass for the first build; cost at level L is BaseGrass + L * GrassAdd.
  int BaseGrass = 0;
  int GrassAdd = 0;
  /// Metal for the first build; cost at level L is BaseIron + L * IronAdd.
  int BaseIron = 0;
  int IronAdd = 0;
  /// Title shown in the facility window.
  std::string Tittle;
  /// Description shown in the facility window.
  std::string Content;
  /// Icon suffix: the sprite is "M" + Icon.
  std::string Icon;
  /// Seconds per production cycle at speed 1.
  float CreateTime = 0.0F;
  /// Raw material consumed (None for resource points and buildings that take nothing).
  EnumCurrencyType CurrencyType = EnumCurrencyType::None;
  /// Material produced (None for buildings that produce nothing).
  EnumCurrencyType ProductionType = EnumCurrencyType::None;

  std::string GetFirstKeyName() const override { return "BuildIndex"; }
  std::string_view GetClassName() const override { return ClassName; }
  void LoadByLine(const TableRow& row, int lineIndex) override;

  /// Every loaded row by BuildIndex, in file row order.
  static RefMap<int, RefFacilityData> cacheMap;
};

}  // namespace cw
