/*
 * Fills one facility record from its row. A missing or unknown value in an enumeration column
 * throws, so the record never reaches cacheMap, while the other columns fall back to defaults.
 */
#include "refdata/RefFacilityData.hpp"

namespace cw {

RefMap<int, RefFacilityData> RefFacilityData::cacheMap;

void RefFacilityData::LoadByLine(const TableRow& row, int lineIndex) {
  RefBase::LoadByLine(row, lineIndex);
  BuildIndex = GetInt("BuildIndex");
  // The `::cw::` prefix is needed because the member FacilityType hides the enumeration's name
  // here.
  FacilityType = GetEnum<::cw::FacilityType>("FacilityType");
  MaxLevel = GetInt("MaxLevel");
  DefUnlock = GetBool("DefUnlock");
  UseResearch = GetBool("UseResearch");
  BaseGrass = GetInt("BaseGrass");
  GrassAdd = GetInt("GrassAdd");
  BaseIron = GetInt("BaseIron");
  IronAdd = GetInt("IronAdd");
  Tittle = GetString("Tittle");
  Content = GetString("Content");
  Icon = GetString("Icon");
  CreateTime = GetFloat("CreateTime");
  CurrencyType = GetEnum<EnumCurrencyType>("CurrencyType");
  ProductionType = GetEnum<EnumCurrencyType>("ProductionType");
}

}  // namespace cw
