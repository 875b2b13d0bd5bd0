/*
 * Runs one car part from Lock through Building to BuildOver, with one record per material that
 * counts units promised and units delivered. StartBuild opens the part, GetTask promises units to
 * workers, AddCurrency books what arrives, and CheckComplete closes the part once every record is
 * met. The manager supplies the level that sets the costs, the queue and the part before this one,
 * so its level must be set before a part is built or reset.
 */
#include "cars/CarPartData.hpp"

#include <algorithm>

#include "cars/CarMgr.hpp"
#include "core/LocalSave.hpp"
#include "core/Send.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "platform/log/Log.hpp"
#include "refdata/RefCarPart.hpp"

namespace cw {

// Keeps a pointer to the row, so the table must outlive the part. State is saved per part, under a
// key such as CAR_PART_STATE_1001.
CarPartData::CarPartData(const RefCarPart& row) : carIndex_(row.CarPartId), refData_(&row) {
  SetStateSaveKey(STATE_KEY);
  const int raw = LocalSave::GetInt(GetSaveKey(STATE_KEY), static_cast<int>(BuildingState::Lock));
  auto state = static_cast<BuildingState>(raw);
  // A saved number that matches no enumerator falls back to Lock, so the state tests elsewhere
  // meet only defined values.
  if (!EnumIsDefined(state)) {
    eng::log::Error(GetSaveKey(STATE_KEY) + ": saved state " + std::to_string(raw) + " is not a build state, using Lock");
    state = BuildingState::Lock;
  }
  LoadState(state);
  BuildRecords();
}

std::string CarPartData::GetSaveKey(const std::string& key) const { return key + "_" + std::to_string(carIndex_); }

// Appends to the facility and material lists, so a caller that rebuilds must empty them first, as
// RestData does.
void CarPartData::BuildRecords() {
  const RefCarPart& row = *refData_;
  const std::string recordKey = GetSaveKey(RECORD_KEY);
  const int level = CarMgr::Instance().CarLevelKey();
  for (std::size_t i = 0; i < row.CurrencyType.size(); ++i) {
    const EnumCurrencyType material = row.CurrencyType[i];
    // The loader rejects rows whose lists differ in length; a short count list costs nothing.
    const int base = i < row.CurrencyCount.size() ? row.CurrencyCount[i] : 0;
    auto record = std::make_unique<CarBuildData>(row.CarPartId, recordKey, SendType::AirpartDataCountChange, material, base, 0);
    needFacilityDataList_.push_back(FacilityMgr::Instance().GetFacilityDataByProduction(material));
    buildCurrencyTypeList.push_back(material);
    // Kept because the record is moved into the dictionary before it is priced. The cost is set
    // before the loaded count is clamped.
    CarBuildData* raw = record.get();
    buildDataDic.Set(material, std::move(record));
    raw->SetCost(level);
    raw->ClampLoadedCount();
  }
}

void CarPartData::RestData() {
  SetState(BuildingState::Lock);
  for (const auto& [type, record] : buildDataDic) record->Reset();
  buildCurrencyTypeList.clear();
  needFacilityDataList_.clear();
  // The next car needs the same materials: the records start over as new ones would (nothing
  // promised, 0 delivered, saved and announced), priced for the new level, and no record is made.
  const RefCarPart& row = *refData_;
  // Reuse needs the same materials in the same order, since GetTask hands out work in dictionary
  // order. A row of the same materials in another order leads to a rebuild.
  bool sameMaterials = buildDataDic.size() == row.CurrencyType.size();
  for (std::size_t i = 0; sameMaterials && i < row.CurrencyType.size(); ++i)
    sameMaterials = (buildDataDic.begin() + static_cast<std::ptrdiff_t>(i))->first == row.CurrencyType[i];
  if (!sameMaterials) {
    buildDataDic.Clear();
    BuildRecords();
    return;
  }
  const int level = CarMgr::Instance().CarLevelKey();
  for (const auto& [material, record] : buildDataDic) {
    needFacilityDataList_.push_back(FacilityMgr::Instance().GetFacilityDataByProduction(material));
    buildCurrencyTypeList.push_back(material);
    record->ClearBuildCount();
    record->SetCost(level);
    record->ClampLoadedCount();
  }
}

// Only a found part is remembered; a failed lookup is repeated, and logged, on each call. Callers
// rule out the first part beforehand, as it has no predecessor.
CarPartData* CarPartData::GetPrePartData() {
  if (!preCarPartData_) preCarPartData_ = CarMgr::Instance().GetCarParttDataByID(carIndex_ - 1);
  return preCarPartData_;
}

// Looks at the previous part's delivered material, not at its state, so it can be true before that
// part is BuildOver.
bool CarPartData::IsPreComplete() {
  if (carIndex_ <= FIRST_PART_ID) return true;
  const CarPartData* previous = GetPrePartData();
  return previous != nullptr && previous->IsAllComplete();
}

bool CarPartData::IsPreBuilding() {
  if (carIndex_ < FIRST_PART_ID + 1) return true;
  const CarPartData* previous = GetPrePartData();
  return previous != nullptr && previous->State() == BuildingState::Building;
}

// Asks whether the previous part is queued, whatever its state. The first part gives false here,
// but true in IsPreBuilding.
bool CarPartData::IsPreInBuilding() const {
  if (carIndex_ < FIRST_PART_ID + 1) return false;
  CarMgr& mgr = CarMgr::Instance();
  const CarPartData* previous = mgr.GetCarParttDataByID(carIndex_ - 1);
  return previous != nullptr && mgr.Schedule().Contains(previous);
}

// A missing facility counts as not ready; a part that needs no facility is ready.
bool CarPartData::IsFacReady() const {
  for (const FacilityData* facility : needFacilityDataList_)
    if (facility == nullptr || facility->Level() <= 0) return false;
  return true;
}

// Wider than WhyCannotStart: a previous part that is still Building is enough here, while
// StartBuild would answer NeedsPrevious until its material is delivered.
bool CarPartData::IsCanBuild() {
  return (IsPreComplete() || IsPreBuilding()) && IsFacReady() && State() != BuildingState::Building &&
         State() != BuildingState::BuildOver;
}

// True when there are no records, so callers for which that matters test for an empty dictionary
// first.
bool CarPartData::IsAllComplete() const {
  for (const auto& [type, record] : buildDataDic)
    if (record->BuildCount() < record->CostCount()) return false;
  return true;
}

// Concerns units promised to workers, not units delivered, so it can be true while IsAllComplete
// is still false.
bool CarPartData::IsAllTaskComplete() const {
  for (const auto& [type, record] : buildDataDic)
    if (record->TaskLeftCount() > 0) return false;
  return true;
}

BuildRefusal CarPartData::WhyCannotStart() {
  if (State() == BuildingState::Building) return BuildRefusal::UnderWay;
  if (State() == BuildingState::BuildOver) return BuildRefusal::Finished;
  if (!IsPreComplete()) return BuildRefusal::NeedsPrevious;
  if (!IsFacReady()) return BuildRefusal::NeedsFacilities;
  return BuildRefusal::None;
}

BuildStart CarPartData::StartBuild(bool isAddSchedule) {
  if (const BuildRefusal refusal = WhyCannotStart(); refusal != BuildRefusal::None) return {refusal};
  SetState(BuildingState::Building);
  Send::SendMsg(SendType::BuildCarTargetChange, {MsgArg::Ref<CarPartData>(this)});
  // Queued before the completion check, because completing removes the part from the queue; the
  // other way round a finished part would be added afterwards.
  if (isAddSchedule) CarMgr::Instance().AddSchedule(this);
  // Material delivered before the build began (a cost of 0, an imported save) finishes it now.
  if (!buildDataDic.empty()) CheckComplete();
  return {};
}

void CarPartData::AddCurrency(EnumCurrencyType type, int count) {
  BuildData* record = buildDataDic.Find(type);
  if (!record) {
    eng::log::Error("BuildDataDic not contains Key " + std::string(EnumName(type)));
    return;
  }
  // The check goes along as a callback and tests every record itself, so filling one material does
  // not finish a part that lacks another.
  record->AddBuildCount(count, [this] { CheckComplete(); });
  Send::SendMsg(SendType::CarDataCountChange);
}

void CarPartData::CheckComplete() {
  if (!IsAllComplete() || State() != BuildingState::Building) return;
  // Set before the messages: the manager's check on AirPartComplete needs this part to be
  // BuildOver, and a repeated call stops at the state test above.
  SetState(BuildingState::BuildOver);
  Send::SendMsg(SendType::AirPartComplete);
  Send::SendMsg(SendType::BuildCarTargetChange, {MsgArg::Ref<CarPartData>(this)});
  CarMgr::Instance().RemoveSchedule(this);
}

void CarPartData::RewardComplete() {
  for (const auto& [type, record] : buildDataDic) record->BuildComplete();
  CheckComplete();
  Send::SendMsg(SendType::RewardComplete, {MsgArg::Enum(WorkerTaskType::BuildCar), MsgArg::Int(carIndex_)});
}

// Units are promised through AddTaskCount before the task is returned. With 5 units left and a
// capacity of 3 the task is for 3; with 2 left it is for 2. One task carries one material, and an
// empty task without an error means nothing is left to assign.
BuildTaskData CarPartData::GetTask(int capacity) {
  if (State() != BuildingState::Building) {
    eng::log::Error("Car Task Error " + std::to_string(carIndex_));
    return {};
  }
  for (const auto& [type, record] : buildDataDic) {
    if (record->TaskLeftCount() < 1) continue;
    const int n = std::min(record->TaskLeftCount(), capacity);
    record->AddTaskCount(n);
    return {carIndex_, type, n, WorkerTaskType::BuildCar, false};
  }
  return {};
}

// Part 1001 gives "Zadazi1001" at level 3 and "Zadazi2001" at level 4.
std::string CarPartData::GetIconName() const {
  const int level = CarMgr::Instance().CarLevelKey();
  return "Zadazi" + std::to_string(level % 2 != 0 ? carIndex_ : carIndex_ + 1000);
}

}  // namespace cw
