/*
 * Reads one units row through the getters, which need the base call first.
 */
#include "refdata/RefUnits.hpp"

namespace cw {

RefMap<int, RefUnits> RefUnits::cacheMap;

void RefUnits::LoadByLine(const TableRow& row, int lineIndex) {
  RefBase::LoadByLine(row, lineIndex);
  UnitsID = GetInt("UnitsID");
  Part = GetString("Part");
}

}  // namespace cw
