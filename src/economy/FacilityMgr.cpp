/*
 * Creates one facility per type from the reference table, steps them all each frame and answers
 * questions that span them: which level is lowest, which build still has material to hand out,
 * whether anything can be built. Facilities call back through Instance() for their start rules and
 * for the build queue kept here. Bus messages save the queue on request and, on level changes,
 * raise two flags, research unlocked and car building allowed, which the handlers do not lower
 * again.
 */
#include "economy/FacilityMgr.hpp"

#include <algorithm>
#include <ranges>

#include "economy/FacilityData.hpp"
#include "economy/FacilityPointData.hpp"
#include "platform/log/Log.hpp"
#include "platform/time/Time.hpp"
#include "refdata/RefFacilityData.hpp"

namespace cw {

namespace {
// Lets Init read the table whether the map holds rows or pointers to them; the branch that does
// not fit the value type is discarded at compile time.
template <class V>
const RefFacilityData& RowOf(const V& value) {
  if constexpr (std::is_same_v<std::remove_cvref_t<V>, RefFacilityData>) return value;
  else return *value;
}
}  // namespace

FacilityMgr::FacilityMgr()
    : schedule_({FACILITY_RECORD_LIST, MAX_SCHEDULE, &FacilityData::BuildIndex, std::nullopt}) {}
// The registered callbacks hold this object's address, so they must be gone before it is.
FacilityMgr::~FacilityMgr() { Clear(); }

void FacilityMgr::Init() {
  // Start-up runs once; a second call must not duplicate the facilities.
  if (!owned_.empty()) return;
  // Each facility keeps the address of its row, so the table must stay in place as long as the
  // facilities live.
  for (const auto& [key, value] : RefFacilityData::cacheMap) {
    const RefFacilityData& row = RowOf(value);
    // Lookups by type return the first match, so a second facility of the same type could not be
    // reached that way. The first row wins.
    if (GetFacilityData(row.FacilityType) != nullptr) {
      eng::log::Error("FacilityMgr: facility type " + std::string(EnumName(row.FacilityType)) + " of row " +
                      std::to_string(row.BuildIndex) + " is already taken, row skipped");
      continue;
    }
    std::unique_ptr<FacilityData> facility;
    if (row.FacilityType == FacilityType::MetalPoint || row.FacilityType == FacilityType::GlassPoint)
      facility = std::make_unique<FacilityPointData>(row);
    else
      facility = std::make_unique<FacilityData>(row);
    // This list is for walking and lookup, owned_ holds the lifetime. Growing either vector leaves
    // the facility objects where they are.
    facilityDataList_.push_back(facility.get());
    owned_.push_back(std::move(facility));
  }
  // The casts hold because the loop creates these two types as FacilityPointData; a type without a
  // row gives null.
  metalFacility_ = static_cast<FacilityPointData*>(GetFacilityData(FacilityType::MetalPoint));
  glassFacility_ = static_cast<FacilityPointData*>(GetFacilityData(FacilityType::GlassPoint));

  // Needs the facilities created above to resolve ids. No saved id counts as finished, since a
  // facility can be queued again for its next level.
  schedule_.Restore([this](int index) { return GetFacilityDataByID(index); }, "ids of no facility",
                    [](const FacilityData&) { return false; }, {});

  // A build killed between its last delivery and the state change would never finish otherwise.
  for (FacilityData* facility : facilityDataList_) facility->CheckBuildComplete();

  // Loading a level sends no FacilityLevelChange, so both flags are worked out here once.
  const FacilityData* research = GetFacilityData(FacilityType::ResearchUnits);
  isResearchUnlock_ = research != nullptr && research->Level() > 0;
  RefreshCanBuildCar();

  if (!registered_) {
    Send::RegisterMsg(SendType::TrySaveData, BroadcastCallBack::Of<&FacilityMgr::OnTrySaveData>(this));
    Send::RegisterMsg(SendType::FacilityLevelChange, BroadcastCallBack::Of<&FacilityMgr::OnFacilityLevelChange>(this));
    Send::RegisterMsg(SendType::UnlockAllFacility, BroadcastCallBack::Of<&FacilityMgr::OnUnlockAllFacility>(this));
    registered_ = true;
  }
}

// Drops only the bus registrations; facilities and queue stay until destruction. A repeated call
// stops at the flag.
void FacilityMgr::Clear() {
  if (!registered_) return;
  // The bus may already be gone when a test world is torn down.
  if (Send::Exists()) {
    Send::UnregisterMsg(SendType::TrySaveData, BroadcastCallBack::Of<&FacilityMgr::OnTrySaveData>(this));
    Send::UnregisterMsg(SendType::FacilityLevelChange, BroadcastCallBack::Of<&FacilityMgr::OnFacilityLevelChange>(this));
    Send::UnregisterMsg(SendType::UnlockAllFacility, BroadcastCallBack::Of<&FacilityMgr::OnUnlockAllFacility>(this));
  }
  registered_ = false;
}

void FacilityMgr::Update() { Update(eng::Time::deltaTime); }

void FacilityMgr::Update(float deltaTime) {
  for (FacilityData* facility : facilityDataList_) facility->Update(deltaTime);
}

FacilityData* FacilityMgr::GetFacilityData(FacilityType type) const {
  for (FacilityData* facility : facilityDataList_)
    if (facility->Type() == type) return facility;
  return nullptr;
}

FacilityData* FacilityMgr::GetFacilityDataByID(int buildIndex) const {
  for (FacilityData* facility : facilityDataList_)
    if (facility->BuildIndex() == buildIndex) return facility;
  return nullptr;
}

FacilityData* FacilityMgr::GetFacilityDataByProduction(EnumCurrencyType material) const {
  // Without this, asking for None would match a facility whose row produces None.
  if (material == EnumCurrencyType::None) return nullptr;
  for (FacilityData* facility : facilityDataList_)
    if (facility->RefData().ProductionType == material) return facility;
  return nullptr;
}

// Facilities at their top level are left out, or one capped at 2 would hold all others back for
// good. Levels 2 of 2, 3 of 5 and 4 of 5 give 3; with none unfinished the result is NO_MINI_LEVEL.
int FacilityMgr::GetMiniFacilityLevel() const {
  int lowest = NO_MINI_LEVEL;
  for (const FacilityData* facility : facilityDataList_)
    if (facility->Level() < facility->MaxLevel()) lowest = std::min(lowest, facility->Level());
  return lowest;
}

// A build whose units are all promised no longer counts, so another may start while workers are
// still carrying.
FacilityData* FacilityMgr::GetAnyBuildingFacility() const {
  for (FacilityData* facility : facilityDataList_)
    if (facility->State() == BuildingState::Building && !facility->IsAllTaskComplete()) return facility;
  return nullptr;
}

void FacilityMgr::CompleteCurFacility() {
  for (FacilityData* facility : facilityDataList_)
    if (facility->State() == BuildingState::Building) {
      facility->RewardComplete();
      // Stops after one: RewardComplete may have started the next queued facility, which the loop
      // would otherwise complete as well.
      return;
    }
}

// Out of line: the queue's rules need the complete record type.
void FacilityMgr::AddSchedule(FacilityData* facility) { schedule_.Add(facility); }
void FacilityMgr::RemoveSchedule(FacilityData* facility) { schedule_.Remove(facility); }
void FacilityMgr::SaveSchedule() const { schedule_.Save(); }

bool FacilityMgr::HasCanBuild() const {
  if (IsBuilding() || IsScheduleMax()) return false;
  // IsCanBuild looks at levels and not at the state, so a facility still collecting is excluded
  // here.
  for (const FacilityData* facility : facilityDataList_)
    if (facility->State() != BuildingState::Building && facility->IsCanBuild()) return true;
  return false;
}

void FacilityMgr::RefreshCanBuildCar() {
  if (isCanBuildCar_) return;
  const FacilityData* glass3 = GetFacilityData(FacilityType::Glass3Device);
  const FacilityData* metalPiece = GetFacilityData(FacilityType::MetalPieceDevice);
  isCanBuildCar_ = glass3 && metalPiece && glass3->Level() > 0 && metalPiece->Level() > 0;
}

void FacilityMgr::OnTrySaveData(Payload) { SaveSchedule(); }

void FacilityMgr::OnFacilityLevelChange(Payload payload) {
  if (payload.empty()) return;
  const auto type = payload[0].AsEnum<FacilityType>();
  if (!isResearchUnlock_ && type == FacilityType::ResearchUnits) {
    const FacilityData* research = GetFacilityData(FacilityType::ResearchUnits);
    isResearchUnlock_ = research != nullptr && research->Level() > 0;
  }
  // Refreshed on every level change, so the car button appears as soon as both devices stand.
  RefreshCanBuildCar();
}

// Gives one level, not the top one, without material or start rules: a facility at 2 of 5 goes to
// 3.
void FacilityMgr::OnUnlockAllFacility(Payload) {
  for (FacilityData* facility : facilityDataList_)
    // A facility at its maximum has no level left to gain.
    if (facility->Level() < facility->MaxLevel()) facility->BuildComplete();
}

}  // namespace cw
