/*
 * Holds the parts of one car in a list and moves that car from start-up to parking. Init reads the
 * saved level before making the parts, because each part prices its materials from that level, and
 * restores the queue only once the parts exist. From then on broadcasts drive the work: a finished
 * part leads to a queue save and a check of the whole car, and the parking request raises the
 * level and resets the parts. The level, the queue and the last reported level live in LocalSave,
 * so they survive a restart.
 */
#include "cars/CarMgr.hpp"

#include <algorithm>
#include <ranges>
#include <unordered_set>

#include "cars/CarPartData.hpp"
#include "core/LocalSave.hpp"
#include "economy/FacilityMgr.hpp"
#include "economy/GameServices.hpp"
#include "platform/log/Log.hpp"
#include "refdata/RefCarPart.hpp"

namespace cw {

namespace {
template <class V>
const RefCarPart& RowOf(const V& value) {
  // The table's values may be rows or pointers to rows; if constexpr keeps the dereference from
  // being compiled for a plain row.
  if constexpr (std::is_same_v<std::remove_cvref_t<V>, RefCarPart>) return value;
  else return *value;
}
}  // namespace

CarMgr::CarMgr() : schedule_({CAR_RECORD_LIST, MAX_SCHEDULE, &CarPartData::CarIndex, SendType::FreshLiftStep}) {}
CarMgr::~CarMgr() { Clear(); }

void CarMgr::Init() {
  // Start-up runs once; a second call must not duplicate the parts.
  if (!owned_.empty()) return;
  int level = LocalSave::GetInt(CAR_LEVEL_KEY, 1);
  if (level < 1 || level > MAX_CAR_LEVEL) {
    const int fixed = std::clamp(level, 1, MAX_CAR_LEVEL);
    eng::log::Error(std::string(CAR_LEVEL_KEY) + ": saved car level " + std::to_string(level) + " is outside 1.." +
                    std::to_string(MAX_CAR_LEVEL) + ", using " + std::to_string(fixed));
    level = fixed;
  }
  // Must be set before the loop below, since the CarPartData constructor reads CarLevelKey() to
  // price its records. A corrected level is not written back here.
  carLevelKey_ = level;

  // A set, not a search of the list: start-up stays linear in the table's rows.
  std::unordered_set<int> made;
  made.reserve(RefCarPart::cacheMap.size());
  for (const auto& [key, value] : RefCarPart::cacheMap) {
    const RefCarPart& row = RowOf(value);
    // The first row with a given id wins; later rows with the same id are skipped.
    if (!made.insert(row.CarPartId).second) continue;
    auto part = std::make_unique<CarPartData>(row);
    // The raw pointer is taken before the move. It stays valid when the vectors grow, because only
    // the unique_ptr moves, not the part.
    carPartDataList_.push_back(part.get());
    owned_.push_back(std::move(part));
  }

  // Not GetCarParttDataByID: the queue reports unknown ids once in all, not one error each.
  const auto byId = [this](int id) -> CarPartData* {
    for (CarPartData* part : carPartDataList_)
      if (part->CarIndex() == id) return part;
    return nullptr;
  };
  const auto built = [](const CarPartData& part) { return part.State() == BuildingState::BuildOver; };
  // Needs the finished part list, as saved ids are turned into parts through byId.
  schedule_.Restore(byId, "ids of no car part", built, "parts already built");

  if (!registered_) {
    Send::RegisterMsg(SendType::AirPartComplete, BroadcastCallBack::Of<&CarMgr::OnAirPartComplete>(this));
    Send::RegisterMsg(SendType::TrySaveData, BroadcastCallBack::Of<&CarMgr::OnTrySaveData>(this));
    Send::RegisterMsg(SendType::TryMoveCarToPark, BroadcastCallBack::Of<&CarMgr::OnTryMoveCarToPark>(this));
    Send::RegisterMsg(SendType::CheatCarComplete, BroadcastCallBack::Of<&CarMgr::OnCheatCarComplete>(this));
    Send::RegisterMsg(SendType::CheatResetCar, BroadcastCallBack::Of<&CarMgr::OnCheatResetCar>(this));
    registered_ = true;
  }

  // A part whose last delivery was saved but not its completion (the app died in between)
  // would never finish: nothing is left to hand out. A car it completes is shown when play
  // begins, not during loading (where the showcase would open twice).
  loading_ = true;
  // IsAllComplete is true for a part without records, so the empty test keeps such a part from
  // completing here.
  for (CarPartData* part : carPartDataList_)
    if (part->State() == BuildingState::Building && !part->BuildDataDic().empty() && part->IsAllComplete()) part->CheckComplete();
  loading_ = false;
}

// Only detaches the handlers; parts and queue stay. The destructor calls it too, so it tolerates a
// second call and a Send that no longer exists.
void CarMgr::Clear() {
  if (!registered_) return;
  if (Send::Exists()) {
    Send::UnregisterMsg(SendType::AirPartComplete, BroadcastCallBack::Of<&CarMgr::OnAirPartComplete>(this));
    Send::UnregisterMsg(SendType::TrySaveData, BroadcastCallBack::Of<&CarMgr::OnTrySaveData>(this));
    Send::UnregisterMsg(SendType::TryMoveCarToPark, BroadcastCallBack::Of<&CarMgr::OnTryMoveCarToPark>(this));
    Send::UnregisterMsg(SendType::CheatCarComplete, BroadcastCallBack::Of<&CarMgr::OnCheatCarComplete>(this));
    Send::UnregisterMsg(SendType::CheatResetCar, BroadcastCallBack::Of<&CarMgr::OnCheatResetCar>(this));
  }
  registered_ = false;
}

void CarMgr::SetCarLevelKey(int value) {
  carLevelKey_ = value;
  LocalSave::SetInt(CAR_LEVEL_KEY, value);
}

CarPartData* CarMgr::GetCarParttDataByID(int id) const {
  for (CarPartData* part : carPartDataList_)
    if (part->CarIndex() == id) return part;
  eng::log::Error("CarPart ID is Error: " + std::to_string(id));
  return nullptr;
}

// Levels 1, 2, 3, 4 give models 1, 2, 1, 2.
int CarMgr::RealCarLevelOf(int carLevel) {
  const int model = carLevel % 2;
  return model != 0 ? model : 2;
}

// One record with units left to assign is enough; once all units are promised the answer is null,
// even if deliveries are still on their way.
const FacilityData* CarMgr::FacilityAheadOf(const CarPartData& part) {
  if (part.State() != BuildingState::Building) return nullptr;
  bool unassigned = false;
  for (const auto& [type, record] : part.BuildDataDic()) unassigned = unassigned || record->TaskLeftCount() > 0;
  return unassigned ? FacilityMgr::Instance().GetAnyBuildingFacility() : nullptr;
}

// Also counts a part that is not yet Building when its records have no units left to assign.
bool CarMgr::IsBuildingCar() const {
  for (const CarPartData* part : carPartDataList_)
    if (part->State() != BuildingState::BuildOver && (part->State() == BuildingState::Building || part->IsAllTaskComplete()))
      return true;
  return false;
}

CarPartData* CarMgr::GetAnyBuildingCarPart() const {
  for (CarPartData* part : carPartDataList_)
    if (part->State() == BuildingState::Building && !part->IsAllTaskComplete()) return part;
  return nullptr;
}

// With 4 parts each share is 0.25: one complete part and a Building one at 0.5 give 0.25 + 0.125 =
// 0.375. Delivered material decides completeness here, not BuildOver. The empty test avoids a
// division by zero.
float CarMgr::GetBuildAllProgress() const {
  if (carPartDataList_.empty()) return 0.0f;
  const float share = 1.0f / static_cast<float>(carPartDataList_.size());
  float sum = 0.0f;
  for (const CarPartData* part : carPartDataList_) {
    if (part->IsAllComplete()) {
      sum += share;
    } else if (part->State() == BuildingState::Building) {
      sum += share * part->SumProgress();
    } else {
      break;
    }
  }
  return sum;
}

// Out of line: the queue's rules need the complete record type.
void CarMgr::AddSchedule(CarPartData* part) { schedule_.Add(part); }
void CarMgr::RemoveSchedule(CarPartData* part) { schedule_.Remove(part); }
void CarMgr::SaveData() const { schedule_.Save(); }

// A Building part blocks this only while it has units to hand out; after that the next part may be
// offered, provided the queue has room.
bool CarMgr::HasCanBuild() const {
  if (GetAnyBuildingCarPart() != nullptr || IsScheduleMax()) return false;
  for (CarPartData* part : carPartDataList_)
    if (part->State() != BuildingState::Building && part->IsCanBuild()) return true;
  return false;
}

int CarMgr::CompletePartCount() const {
  int done = 0;
  for (const CarPartData* part : carPartDataList_) done += part->State() == BuildingState::BuildOver ? 1 : 0;
  return done;
}

bool CarMgr::IsCarComplete() const {
  // Without parts the loop would find nothing unfinished and report a complete car.
  if (carPartDataList_.empty()) return false;
  for (const CarPartData* part : carPartDataList_)
    if (part->State() != BuildingState::BuildOver) return false;
  return true;
}

void CarMgr::CheckComplete() {
  if (loading_ || !IsCarComplete()) return;
  // The default 0 matches no valid level, so a first car is always reported. The level is saved
  // before the report goes out, so a stop between the two loses a report rather than doubling it.
  if (LocalSave::GetInt(CAR_COMPLETE_REPORTED, 0) != carLevelKey_) {
    LocalSave::SetInt(CAR_COMPLETE_REPORTED, carLevelKey_);
    ReportCarComplete(carLevelKey_);
  }
  OpenShowcaseWindow(GetRealCarLevel());
}

// The level must already be the new one, because RestData prices the records from it.
void CarMgr::ClearCompleteCar() {
  const bool hadQueue = !schedule_.empty();
  schedule_.Clear();
  // A stale queue would put an unstarted part at the head after a restart.
  if (hadQueue || LocalSave::HasKey(CAR_RECORD_LIST)) SaveData();
  for (CarPartData* part : carPartDataList_) part->RestData();
}

void CarMgr::CompleteCurCarPart() {
  for (CarPartData* part : carPartDataList_)
    if (part->State() == BuildingState::Building) {
      part->RewardComplete();
      // Completing a part takes it off the queue, which can start the next one; going on would
      // complete that part with the same reward.
      return;
    }
}

void CarMgr::OnAirPartComplete(Payload) {
  SaveData();
  CheckComplete();
}

void CarMgr::OnTrySaveData(Payload) { SaveData(); }

// The message carries the level of the car that leaves, so it goes out before the increment. At
// level 3 it sends 3 and model 1, then level 4 is saved and the parts are priced for 4.
void CarMgr::OnTryMoveCarToPark(Payload) {
  Send::SendMsg(SendType::MoveCarToParking, {MsgArg::Int(carLevelKey_), MsgArg::Int(GetRealCarLevel())});
  // The last level repeats rather than wrapping round to a negative one.
  if (carLevelKey_ < MAX_CAR_LEVEL) SetCarLevelKey(carLevelKey_ + 1);
  ClearCompleteCar();
}

// Sends the parking message only; level, queue and parts are not changed here.
void CarMgr::OnCheatCarComplete(Payload) {
  Send::SendMsg(SendType::MoveCarToParking, {MsgArg::Int(carLevelKey_), MsgArg::Int(GetRealCarLevel())});
}

void CarMgr::OnCheatResetCar(Payload) {
  schedule_.Clear();
  SaveData();
  // Comes before the resets so that the parts are priced for level 1.
  SetCarLevelKey(1);
  for (CarPartData* part : carPartDataList_) part->RestData();
}

}  // namespace cw
