/*
 * Keeps the crew and its errands in step with the game's state. Init restores the guide flag,
 * creates the first workers and then registers the message handlers, which later add workers or
 * pass events on to the agents. TryGetTask gives a worker's old task back before it reserves a new
 * one from a facility build or a car part. Task objects belong to ownedTasks_ and move between the
 * spare and in-use lists as raw pointers, while agents belong to itemViewList or to a reward slot.
 */
#include "workers/WorkerMgr.hpp"

#include <algorithm>
#include <string>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "core/LocalSave.hpp"
#include "core/ObjectPool.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "economy/IBuildData.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefab/Prefab.hpp"
#include "rewards/ADRewardMgr.hpp"
#include "workers/WorkerAgent.hpp"

namespace cw {

WorkerMgr::WorkerMgr() = default;
WorkerMgr::~WorkerMgr() = default;

void WorkerMgr::SetIsOnGuide(bool value) {
  m_isOnGuide = value;
  LocalSave::SetBool(kGuideKey, value);
}

void WorkerMgr::Init() {
  // The fallback of true puts a player with no saved flag into the guide.
  m_isOnGuide = LocalSave::GetBool(kGuideKey, true);
  eng::RegisterBuiltinComponents();  // the characters' templates name engine components
  InitWorker(false);
  InitMsg();
}

void WorkerMgr::InitWorker(bool showAnim) {
  const FacilityData* units = FacilityMgr::Instance().GetFacilityData(FacilityType::ResearchUnits);
  const int level = units ? units->Level() : 0;
  // The crew should number level + 1, so without research units there is one worker. At level 2
  // with one worker n is 2, and two newly made workers stand at x = -11 + 1.5 = -9.5 and -11 + 3 =
  // -8. A crew that is already large enough gives n <= 0: the loop is skipped and nobody is
  // removed.
  const int n = level + 1 - static_cast<int>(itemViewList.size());
  for (int i = 0; i < n; ++i) {
    const float c = static_cast<float>(itemViewList.size());
    CreateWorker(kWorkerTemplate, false, {c * kHomeSpacing + kFirstHome.x, kFirstHome.y, kFirstHome.z}, showAnim);
  }
}

void WorkerMgr::CreateWorker(std::string_view workerName, bool isOnlyBuildCar, const glm::vec3& spawnPos, bool showAnim) {
  WorkerAgent* worker = nullptr;
  // An agent in state None is put back to work before a new one is made; workerName and spawnPos
  // are read only for a new one.
  for (auto& w : itemViewList)
    if (w->State() == WorkerState::None) {
      worker = w.get();
      break;
    }
  if (!worker) {
    eng::Node* go = ObjectPool::Instance().Get(WorkerBody::kPoolGroup, workerName, false);
    itemViewList.push_back(std::make_unique<WorkerAgent>(go, spawnPos, index));
    worker = itemViewList.back().get();
    index += 1;
    // Priority 89 is followed by 10. The test is >= because TakeRewardPriority advances the same
    // counter without wrapping, so it may already be past kPriorityWrap here.
    if (index >= kPriorityWrap) index = kFirstPriority;
  }
  worker->SetData(isOnlyBuildCar);
  if (showAnim) worker->ShowSpawnEffect();
}

// The first material with units still to assign decides alone: with 0 left of one and 3 of the
// next, the second is judged and later ones are not looked at. A build with nothing left to assign
// returns true.
bool WorkerMgr::HasProducerForNext(const IBuildData& build, int buildId) {
  for (const auto& [type, record] : build.BuildDataDic()) {
    if (record->TaskLeftCount() < 1) continue;
    if (FacilityMgr::Instance().GetFacilityDataByProduction(type)) return true;
    // insert yields true only for a new pair, which keeps the error to one line however often
    // workers ask.
    if (reportedNoProducer_.insert({buildId, static_cast<int>(type)}).second)
      eng::log::Error("no facility produces " + std::string(EnumName(type)) + " for build " + std::to_string(buildId));
    return false;
  }
  return true;
}

// The in-use list is walked backwards because RecyclePersonTask erases from it, and the indices
// still to visit must not shift. The old task is given up even when no new one is found.
WorkerTaskData WorkerMgr::TryGetTask(WorkerAgent* worker) {
  // Asking for a new errand ends the old one: its object goes back to the spare list.
  for (std::size_t i = UsePersonTaskList_.size(); i-- > 0;)
    if (UsePersonTaskList_[i]->Worker == worker) RecyclePersonTask(UsePersonTaskList_[i]);

  BuildTaskData data;
  WorkerTaskType type = WorkerTaskType::None;
  FacilityData* facility = worker->IsOnlyBuildCar() ? nullptr : FacilityMgr::Instance().GetAnyBuildingFacility();
  if (facility) {
    if (!HasProducerForNext(*facility, facility->BuildIndex())) return {};
    data = facility->GetTask(worker->Capacity());
    type = WorkerTaskType::BuildFacility;
  } else {
    CarPartData* part = CarMgr::Instance().GetAnyBuildingCarPart();
    if (!part) return {};
    if (!HasProducerForNext(*part, part->CarIndex())) return {};
    data = part->GetTask(worker->Capacity());
    type = WorkerTaskType::BuildCar;
  }
  return {type, CreatePersonTask(data, worker)};
}

// Spare tasks are reused oldest first. New ones are held by unique_ptr, so the raw pointers in
// both lists stay valid when ownedTasks_ grows.
WorkerTask* WorkerMgr::CreatePersonTask(const BuildTaskData& taskData, WorkerAgent* worker) {
  WorkerTask* task = nullptr;
  if (!WaitUseTaskList.empty()) {
    task = WaitUseTaskList.front();
    WaitUseTaskList.erase(WaitUseTaskList.begin());
  } else {
    ownedTasks_.push_back(std::make_unique<WorkerTask>());
    task = ownedTasks_.back().get();
    // Every task is in one of the two lists: sized for all of them, moving one never allocates.
    WaitUseTaskList.reserve(ownedTasks_.size());
    UsePersonTaskList_.reserve(ownedTasks_.size());
  }
  UsePersonTaskList_.push_back(task);
  task->SetData(taskData, worker);
  return task;
}

void WorkerMgr::RecyclePersonTask(WorkerTask* task) {
  if (!task) return;
  task->ClearData();
  // A task listed twice as spare would later be handed to two workers at once, so it is added only
  // when absent.
  if (std::find(WaitUseTaskList.begin(), WaitUseTaskList.end(), task) == WaitUseTaskList.end()) WaitUseTaskList.push_back(task);
  std::erase(UsePersonTaskList_, task);
}

bool WorkerMgr::IsRewardWorkerHide() const { return !rewardWorker || rewardWorker->State() == WorkerState::None; }

bool WorkerMgr::IsManagerInUse() const { return ADRewardMgr::Instance().IsManagerInUse(); }

void WorkerMgr::Update() {
  for (auto& w : itemViewList) w->Update();
  if (rewardWorker) rewardWorker->Update();
  if (rewardManager) rewardManager->Update();
}

void WorkerMgr::RefreshAllSpeeds() {
  for (auto& w : itemViewList) w->RefreshMoveSpeed();
  if (rewardWorker) rewardWorker->RefreshMoveSpeed();
}

void WorkerMgr::OnFacilityBuildOver(Payload p) {
  FacilityData* f = &p[0].AsRef<FacilityData>();
  if (rewardWorker) rewardWorker->FacilityBuildComplete(f);
  for (auto& w : itemViewList) w->FacilityBuildComplete(f);
}

// Researchers affect walking speed and ResearchUnits the crew size; other facility types are
// ignored. Workers added this way appear with the spawn effect, unlike those made by Init.
void WorkerMgr::OnFacilityLevelChange(Payload p) {
  const FacilityType t = p[0].AsEnum<FacilityType>();
  if (t == FacilityType::Researchers) RefreshAllSpeeds();
  else if (t == FacilityType::ResearchUnits) InitWorker(true);
}

void WorkerMgr::OnRefreshWorkerCarry(Payload p) {
  // The pointer form of dynamic_cast gives null for a production worker that is not a WorkerAgent,
  // and the message is then dropped.
  if (auto* w = dynamic_cast<WorkerAgent*>(&p[0].AsRef<IProductionWorker>())) w->RefreshCarry(p[1].AsBool());
}

void WorkerMgr::OnRewardComplete(Payload p) {
  const auto type = p[0].AsEnum<WorkerTaskType>();
  const int buildIndex = p[1].AsInt();
  for (auto& w : itemViewList) w->ResetTask(type, buildIndex);
  if (rewardWorker) rewardWorker->ResetTask(type, buildIndex);
}

// Walking speed depends on whether the manager reward is running, so a change of reward state
// recomputes it.
void WorkerMgr::OnADRewardStateChange(Payload) { RefreshAllSpeeds(); }

// One table expanded twice, by InitMsg to register and by ClearMsg to unregister, so a handler
// added as a row here is covered by both.
#define CW_WORKER_HANDLERS(X)                                    \
  X(FacilityBuildOver, &WorkerMgr::OnFacilityBuildOver)          \
  X(FacilityLevelChange, &WorkerMgr::OnFacilityLevelChange)      \
  X(RefreshWorkerCarry, &WorkerMgr::OnRefreshWorkerCarry)        \
  X(RewardComplete, &WorkerMgr::OnRewardComplete)                \
  X(ADRewardStateChange, &WorkerMgr::OnADRewardStateChange)

void WorkerMgr::InitMsg() {
#define X(code, fn) Send::RegisterMsg(SendType::code, BroadcastCallBack::Of<fn>(this));
  CW_WORKER_HANDLERS(X)
#undef X
}

void WorkerMgr::ClearMsg() {
// The callback is built from the same function and object as in InitMsg, so it names the same
// registration.
#define X(code, fn) Send::UnregisterMsg(SendType::code, BroadcastCallBack::Of<fn>(this));
  CW_WORKER_HANDLERS(X)
#undef X
}

}  // namespace cw
