/*
 * Empties and refills the static row maps of the three tables; clearing first keeps records of an
 * earlier load from mixing with new ones.
 */
#include "refdata/RefDataMgr.hpp"

#include "refdata/RefCarPart.hpp"
#include "refdata/RefFacilityData.hpp"
#include "refdata/RefUnits.hpp"

namespace cw {

void RefDataMgr::ClearTables() {
  RefUnits::cacheMap.clear();
  RefCarPart::cacheMap.clear();
  RefFacilityData::cacheMap.clear();
}

void RefDataMgr::InitBasic() {
  ClearTables();
  LoadGeneric<int, RefUnits>(RefUnits::cacheMap);
  LoadGeneric<int, RefCarPart>(RefCarPart::cacheMap);
  LoadGeneric<int, RefFacilityData>(RefFacilityData::cacheMap);
}

}  // namespace cw
