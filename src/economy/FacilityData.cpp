/*
 * Takes a facility from one level to the next and runs its production cycle. StartBuild moves it
 * to Building, GetTask promises missing units to workers and AddCurrency books deliveries; once
 * every record is met, CheckBuildComplete switches to WaitBuildOver. Update then runs the
 * construction timer, and BuildComplete gains the level, prices the next one and leaves the queue,
 * which may start another facility. Production is separate: TryPutRawMaterial opens a cycle,
 * Update advances it and EndProduction hands over the unit. The start rules look at other
 * facilities through FacilityMgr, so those must exist by then.
 */
#include "economy/FacilityData.hpp"

#include <algorithm>

#include "core/LocalSave.hpp"
#include "core/Send.hpp"
#include "economy/FacilityMgr.hpp"
#include "economy/GameServices.hpp"
#include "platform/log/Log.hpp"
#include "platform/time/Time.hpp"
#include "refdata/RefFacilityData.hpp"

namespace cw {

FacilityData::FacilityData(const RefFacilityData& row) : refData_(&row) {
  buildCurrencyTypeList = {EnumCurrencyType::Glass, EnumCurrencyType::Metal};
  SetStateSaveKey(STATE_KEY);
  levelKey_ = GetSaveKey(LEVEL_KEY);

  const bool defUnlock = row.DefUnlock;
  // A facility the game starts with is built: its last level is 1 at least, even on a row whose
  // MaxLevel says less (level 0 there would block every later build).
  const int highest = std::max(defUnlock ? 1 : 0, row.MaxLevel);
  if (defUnlock && row.MaxLevel < 1)
    eng::log::Error(levelKey_ + ": row " + std::to_string(row.BuildIndex) + " starts built but its MaxLevel is " +
                    std::to_string(row.MaxLevel) + ", using 1");
  // With a last level of 5, a saved 9 becomes 5 and a saved -2 becomes 0. The repaired level stays
  // in memory until SetLevel next writes the key.
  int level = LocalSave::GetInt(levelKey_, defUnlock ? 1 : 0);
  if (level < 0 || level > highest) {
    const int fixed = std::clamp(level, 0, highest);
    eng::log::Error(levelKey_ + ": saved level " + std::to_string(level) + " is outside 0.." +
                    std::to_string(highest) + ", using " + std::to_string(fixed));
    level = fixed;
  }
  m_Level = level;

  const int rawState = LocalSave::GetInt(GetSaveKey(STATE_KEY), static_cast<int>(defUnlock ? BuildingState::BuildOver : BuildingState::Lock));
  auto state = static_cast<BuildingState>(rawState);
  if (!EnumIsDefined(state)) {
    state = m_Level > 0 ? BuildingState::BuildOver : BuildingState::Lock;
    eng::log::Error(GetSaveKey(STATE_KEY) + ": saved state " + std::to_string(rawState) + " is not a build state, using " +
                    std::string(EnumName(state)));
  }
  // A facility at its last level has nothing left to build.
  if (m_Level >= highest && (state == BuildingState::Building || state == BuildingState::WaitBuildOver)) {
    eng::log::Error(GetSaveKey(STATE_KEY) + ": saved state " + std::string(EnumName(state)) + " at the last level " +
                    std::to_string(m_Level) + ", using BuildOver");
    state = BuildingState::BuildOver;
  }
  LoadState(state);

  const std::string recordKey = GetSaveKey(RECORD_KEY);
  // Metal first: tasks are handed out in this order.
  buildDataDic.Set(EnumCurrencyType::Metal, std::make_unique<BuildData>(row.BuildIndex, recordKey, SendType::FacilityCurrencyChange,
                                                                        EnumCurrencyType::Metal, row.BaseIron, row.IronAdd));
  buildDataDic.Set(EnumCurrencyType::Glass, std::make_unique<BuildData>(row.BuildIndex, recordKey, SendType::FacilityCurrencyChange,
                                                                        EnumCurrencyType::Glass, row.BaseGrass, row.GrassAdd));
  // Costs depend on the level, so they are set before the loaded counts are clamped.
  LevelDataStep();
  for (const auto& [type, record] : buildDataDic) record->ClampLoadedCount();
}

int FacilityData::BuildIndex() const { return refData_->BuildIndex; }
cw::FacilityType FacilityData::Type() const { return refData_->FacilityType; }
int FacilityData::MaxLevel() const { return std::max(refData_->MaxLevel, refData_->DefUnlock ? 1 : 0); }

std::string FacilityData::GetSaveKey(const std::string& key) const { return key + "_" + std::to_string(refData_->BuildIndex); }

std::string FacilityData::GetIconName() const { return "M" + refData_->Icon; }

// LevelChange already sees the new level, but costs and speed belong to the old one until
// LevelDataStep runs; BuildComplete calls it afterwards.
void FacilityData::SetLevel(int value) {
  m_Level = value;
  LevelChange();
  LocalSave::SetInt(levelKey_, value);
}

void FacilityData::LevelDataStep() {
  for (const auto& [type, record] : buildDataDic) record->SetCost(m_Level);
  // Update multiplies the frame time by this: 1.0 at level 1, 1.4 at level 3.
  createSpeed_ = 1.0f + static_cast<float>(m_Level - 1) * 0.2f;
}

// Judges the level before the build: with the lowest unfinished facility at 1, the research units
// may start from level 2, others from level 3. The subtraction is done in long long so that it
// cannot overflow, whatever NO_MINI_LEVEL is.
bool FacilityData::IsLevelCanBuild() const {
  const long long lowest = FacilityMgr::Instance().GetMiniFacilityLevel();
  const long long spread = static_cast<long long>(m_Level) - lowest;
  return spread <= (refData_->FacilityType == cw::FacilityType::ResearchUnits ? 1 : 2);
}

BuildRefusal FacilityData::WhyCannotBuild() const {
  if (m_Level >= MaxLevel()) return BuildRefusal::MaxLevel;
  if (m_Level > 0) {
    if (!FacilityMgr::Instance().IsResearchUnlock()) return BuildRefusal::NeedsResearch;
    return IsLevelCanBuild() ? BuildRefusal::None : BuildRefusal::OthersBehind;
  }
  // Index 1000 opens the chain. Any other first build needs the facility one index below at level
  // 1 or more: 1003 waits for 1002, and a gap in the indexes refuses too.
  if (refData_->BuildIndex == 1000) return BuildRefusal::None;
  const FacilityData* previous = FacilityMgr::Instance().GetFacilityDataByID(refData_->BuildIndex - 1);
  return previous != nullptr && previous->Level() > 0 ? BuildRefusal::None : BuildRefusal::NeedsPrevious;
}

BuildRefusal FacilityData::WhyCannotStart() const {
  if (State() != BuildingState::Lock && State() != BuildingState::BuildOver) return BuildRefusal::UnderWay;
  if (const BuildRefusal block = WhyCannotBuild(); block != BuildRefusal::None) return block;
  if (FacilityMgr::Instance().GetAnyBuildingFacility() != nullptr) return BuildRefusal::OtherCollecting;
  return BuildRefusal::None;
}

BuildStart FacilityData::StartBuild(bool isAddSchedule) {
  if (const BuildRefusal refusal = WhyCannotStart(); refusal != BuildRefusal::None) return {refusal};
  FacilityMgr& mgr = FacilityMgr::Instance();
  SetState(BuildingState::Building);
  Send::SendMsg(SendType::BuildFacilityTargetChange, {MsgArg::Ref<FacilityData>(this)});
  Send::SendMsg(SendType::ShowBuildUI, {MsgArg::Ref<FacilityData>(this)});
  // The queue passes false when it starts its head, which is already an entry.
  if (isAddSchedule) mgr.AddSchedule(this);
  // Material delivered before the build began (a cost of 0, an imported save) finishes it now.
  CheckBuildComplete();
  return {};
}

void FacilityData::AddCurrency(EnumCurrencyType type, int count) {
  if (State() != BuildingState::Building) return;
  if (type != EnumCurrencyType::Glass && type != EnumCurrencyType::Metal) return;
  BuildData* record = buildDataDic.Find(type);
  if (!record) return;
  record->AddBuildCount(count, [this] { CheckBuildComplete(); });
}

void FacilityData::CheckBuildComplete() {
  if (State() != BuildingState::Building) return;
  for (const auto& [type, record] : buildDataDic)
    if (!record->IsBuildComplete()) return;
  SetState(BuildingState::WaitBuildOver);
  Send::SendMsg(SendType::FacilityBuildStart, {MsgArg::Ref<FacilityData>(this)});
  // UnlockAllFacility can finish a build in mid-timer and leave both values standing, so each
  // build zeroes them. They go together because Update announces progress by their difference.
  curBuildTime = 0.0f;
  tempBuildTime = 0.0f;
}

void FacilityData::BuildComplete() {
  if (m_Level >= MaxLevel()) {
    eng::log::Error(levelKey_ + ": a build finished at the last level " + std::to_string(m_Level) + "; no level gained");
    SetState(BuildingState::BuildOver);
    // The entry must still leave, or it would stay at the head and hold up the builds behind it.
    FacilityMgr::Instance().RemoveSchedule(this);
    return;
  }
  SetState(BuildingState::BuildOver);
  SetLevel(m_Level + 1);
  ReportFacilityComplete(refData_->FacilityType, m_Level);
  Send::SendMsg(SendType::FacilityLevelChange, {MsgArg::Enum(refData_->FacilityType)});
  LevelDataStep();
  for (const auto& [type, record] : buildDataDic) record->ClearBuildCount();
  Send::SendMsg(SendType::FacilityBuildOver, {MsgArg::Ref<FacilityData>(this)});
  Send::SendMsg(SendType::BuildFacilityTargetChange, {MsgArg::Ref<FacilityData>(this)});
  // Last, because this call asks the new head to start and its rules read the level gained here: a
  // queued 1003 can begin once 1002 has reached level 1.
  FacilityMgr::Instance().RemoveSchedule(this);
}

// Skips the construction timer and does not check the state itself; CompleteCurFacility picks a
// facility in Building. By the time RewardComplete is sent, the next queued facility may have
// started.
void FacilityData::RewardComplete() {
  for (const auto& [type, record] : buildDataDic) record->BuildComplete();
  BuildComplete();
  Send::SendMsg(SendType::RewardComplete, {MsgArg::Enum(WorkerTaskType::BuildFacility), MsgArg::Int(refData_->BuildIndex)});
}

BuildTaskData FacilityData::GetTask(int capacity) {
  if (State() != BuildingState::Building) {
    eng::log::Error("Facility Task Error " + std::to_string(refData_->BuildIndex));
    return {};
  }
  // A task carries one material. With 3 metal and 5 glass left and a capacity of 4, successive
  // calls give 3 metal, 4 glass, 1 glass, then the empty task; AddTaskCount books each promise so
  // that no unit is handed out twice.
  for (const auto& [type, record] : buildDataDic) {
    if (record->TaskLeftCount() < 1) continue;
    const int n = std::min(record->TaskLeftCount(), capacity);
    record->AddTaskCount(n);
    return {refData_->BuildIndex, type, n, WorkerTaskType::BuildFacility, refData_->UseResearch};
  }
  return {};
}

bool FacilityData::IsAllTaskComplete() const {
  for (const auto& [type, record] : buildDataDic)
    if (record->TaskLeftCount() > 0) return false;
  return true;
}

bool FacilityData::TryPutRawMaterial(IProductionWorker* worker) {
  if (isProduction_ || State() == BuildingState::Lock) return false;
  workerView = worker;
  isProduction_ = true;
  productionTime = 0.0f;
  StartProductEvent.Invoke();
  return true;
}

// The flag is cleared and the worker copied first, because GetProduction may start the next cycle
// at once and replace workerView; the event must still name the worker who finished.
void FacilityData::EndProduction() {
  isProduction_ = false;
  IProductionWorker* worker = workerView;
  if (worker) worker->GetProduction();
  EndProductEvent.Invoke(worker);
}

// Both timers restart from zero when they run out, dropping the overshoot of the frame that ends
// them: a timer lasts a whole number of frames, so the frame step is part of the balance. The
// game, the headless host and the simulation all step 1/60 s; a longer step makes every cycle
// and construction a little longer (up to one frame each).
void FacilityData::Update(float deltaTime) {
  if (State() == BuildingState::WaitBuildOver) {
    curBuildTime += deltaTime;
    if (curBuildTime - tempBuildTime >= BUILD_TIME_STEP) {
      tempBuildTime = curBuildTime;
      Send::SendMsg(SendType::WaitBuildTimeChange, {MsgArg::Ref<FacilityData>(this)});
    }
    if (curBuildTime >= CREATE_TIME) {
      curBuildTime = 0.0f;
      tempBuildTime = 0.0f;
      BuildComplete();
    }
  }
  // Independent of the branch above, so an upgrade does not pause production. At speed 2.0 a
  // CreateTime of 4 passes in about 2 seconds.
  if (isProduction_ && IsCanProduction()) {
    productionTime += deltaTime * createSpeed_;
    if (productionTime > refData_->CreateTime) {
      productionTime = 0.0f;
      EndProduction();
    }
  }
}

}  // namespace cw
