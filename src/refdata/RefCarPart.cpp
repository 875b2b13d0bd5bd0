#include "refdata/RefCarPart.hpp"

namespace cw {

RefMap<int, RefCarPart> RefCarPart::cacheMap;

void RefCarPart::LoadByLine(const TableRow& row, int lineIndex) {
  RefBase::LoadByLine(row, lineIndex);
  CarPartId = GetInt("CarPartId");
  PartName = GetString("PartName");
  CurrencyType = GetList<EnumCurrencyType>("CurrencyType");
  CurrencyCount = GetList<int>("CurrencyCount");
  Index = GetInt("Index");
  // A material without an amount would be read past the end of the amounts by the car part.
  if (CurrencyCount.size() < CurrencyType.size()) {
    throw TableRowError("CurrencyCount has " + std::to_string(CurrencyCount.size()) + " elements for " +
                        std::to_string(CurrencyType.size()) + " CurrencyType elements" + Where("CurrencyCount"));
  }
}

}  // namespace cw
