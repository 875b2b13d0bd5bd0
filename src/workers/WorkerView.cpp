/*
 * Runs a worker's errands as a state machine. Update polls for arrival, facility retries and idle
 * requests, and an arrival whose next state is Submit starts the SubmitRoutine coroutine. At a
 * machine of the chain that routine hands over what is held and leaves the worker in WaitCreate
 * until TryPutMaterial starts a cycle; GetProduction then takes the unit and picks the next walk.
 * At the build it waits until LandDelivery has counted the units before it asks WorkerMgr for
 * another errand. The steps share taskData, which ResetTask can empty between them.
 */
#include "workers/WorkerView.hpp"

#include <string>
#include <utility>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "core/ObjectPool.hpp"
#include "core/Send.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/fx/ParticleSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/NavAgent.hpp"
#include "platform/nav/Navigation.hpp"
#include "platform/scene/Node.hpp"
#include "platform/time/Time.hpp"
#include "refdata/RefFacilityData.hpp"
#include "services/AdManager.hpp"
#include "views/common/CarSite.hpp"
#include "views/common/IBuild.hpp"
#include "views/common/ProductFlight.hpp"
#include "views/common/ViewNodes.hpp"
#include "views/facility/FacilityView.hpp"
#include "views/facility/FacilityViewMgr.hpp"
#include "workers/WorkerMgr.hpp"

namespace cw {
namespace {

// Raw units get no flight to the worker in FlyToPlayer, and RefreshCarry skips them unless told
// that their own flight has landed.
bool IsRaw(EnumCurrencyType t) { return t == EnumCurrencyType::Glass || t == EnumCurrencyType::Metal; }

constexpr float kTurnHomeSeconds = 0.25f;
constexpr float kLookAtBuildSeconds = 0.3f;
// A final hand-over keeps the errand open for this flight, because SubmitRoutine waits for the
// landing.
constexpr float kToTargetSeconds = 0.5f;
constexpr float kToPlayerSeconds = 0.25f;

}  // namespace

// The strings go to the animator as trigger names, so they must match the character template. A
// value outside the enum falls back to Idle.
const char* WorkerAnimName(WorkerAnimState s) {
  switch (s) {
    case WorkerAnimState::Idle: return "Idle";
    case WorkerAnimState::Run: return "Run";
    case WorkerAnimState::Hire: return "Hire";
    case WorkerAnimState::Talk: return "Talk";
    case WorkerAnimState::Work: return "Work";
  }
  return "Idle";
}

const char* WorkerStateName(WorkerState s) {
  switch (s) {
    case WorkerState::None: return "None";
    case WorkerState::Idle: return "Idle";
    case WorkerState::Walk: return "Walk";
    case WorkerState::WaitCreate: return "WaitCreate";
    case WorkerState::WaitProduction: return "WaitProduction";
    case WorkerState::WaitBuilding: return "WaitBuilding";
    case WorkerState::Building: return "Building";
    case WorkerState::Submit: return "Submit";
  }
  return "?";
}

// With a null itemGO the node and component pointers stay null, which is why the other methods
// test them before use. Each child of the production node is a package group, keyed by its node
// name so that EnumName of a material finds it; all groups start hidden.
WorkerView::WorkerView(eng::Node* itemGO, const glm::vec3& pos, int index) : ItemGO(itemGO), Trans(itemGO), oriPos(pos) {
  if (ItemGO) {
    eng::Node* root = FindViewNode(ItemGO, kAnimatorPath);
    anim = root ? root->GetComponent<eng::Animator>() : nullptr;
    agent = ItemGO->GetComponent<eng::NavAgent>();
    if (!agent) ReportMissingComponent(ItemGO, "", "NavAgent");
    if (eng::Node* fx = ItemGO->Find(kShowEffectPath)) ps = fx->GetComponent<eng::ParticleSystem>();
    ProductTR = FindViewNode(ItemGO, kProductPath);
  }
  if (agent) agent->SetAvoidancePriority(index);
  if (ProductTR)
    for (std::size_t i = 0; i < ProductTR->childCount(); ++i) {
      eng::Node* group = ProductTR->GetChild(i);
      group->SetActive(false);
      ProductionDic.emplace(group->name(), group);
    }
}

// The coroutine works on this object, so it must not resume after the worker is gone.
WorkerView::~WorkerView() {
  if (submitRoutine_) CoDelegator::StopCoroutineEx(submitRoutine_);
}

void WorkerView::SetData(bool isOnlyBuildCar) {
  IsWaitAddComplete = false;
  IsOnlyBuildCar = isOnlyBuildCar;
  State = WorkerState::Idle;
  animState = WorkerAnimState::Idle;
  targetPos = oriPos;
  if (Trans) {
    // The agent is stopped before the transform is moved, and then warped to the same point, so
    // body and agent agree on the position.
    StopAgent();
    Trans->SetPosition(oriPos);
    Trans->SetLocalEulerAngles(originAngle);
  }
  if (agent) agent->Warp(oriPos);
  RefreshMoveSpeed();
  ReadyRecycle = false;
  SetNodeActive(ItemGO, true);
}

void WorkerView::ClearData() {
  IsOnlyBuildCar = false;
  // None falls into the default case of Update, so a cleared worker does nothing.
  State = WorkerState::None;
  ReadyRecycle = false;
  SetNodeActive(ItemGO, false);
}

void WorkerView::StopAgent() {
  if (agent && agent->enabled()) {
    agent->SetStopped(true);
    agent->SetEnabled(false);
  }
}

void WorkerView::Update() {
  switch (State) {
    case WorkerState::WaitCreate:
      timer += eng::Time::deltaTime;
      // A refused facility leaves the state at WaitCreate, so the attempt repeats at this interval
      // until it succeeds. The idle request uses the same timer.
      if (timer > kRetrySeconds) {
        timer = 0.0f;
        TryPutMaterial();
      }
      break;
    case WorkerState::Walk: {
      // Without a body the position is taken to be the target, so the walk ends at the next
      // update.
      const glm::vec3 here = Trans ? Trans->position() : targetPos;
      const glm::vec3 d = here - targetPos;
      // Compares squared lengths: 0.4 units away gives 0.16 and has arrived, 0.5 gives 0.25 and
      // walks on.
      if (glm::dot(d, d) >= kArriveDistanceSq) break;
      if (walkAction) {
        // Moved out and cleared before it runs, so an action that sets a new walkAction does not
        // have it wiped afterwards.
        auto action = std::move(walkAction);
        walkAction = nullptr;
        action();
      }
      // The arrival action may have taken the worker out of the scene; an inactive body must not
      // go on to its next state.
      if (ItemGO && !ItemGO->activeSelf()) break;
      StopAgent();
      // An exact comparison: WalkTo sets the target's y to 0, so after a walk these match only if
      // the home or show position also has y 0.
      const bool home = (IsRewardWorker && targetPos == WorkerMgr::showPos) || targetPos == oriPos;
      if (home && Trans) lookTW = eng::Tweens::LocalRotation(*Trans, originAngle, kTurnHomeSeconds);
      SetState(NextState);
      break;
    }
    case WorkerState::Idle: UpdateIdle(); break;
    default: break;
  }
}

void WorkerView::UpdateIdle() {
  timer += eng::Time::deltaTime;
  if (timer >= kIdleAskSeconds) {
    timer = 0.0f;
    TryGetTask();
  }
}

bool WorkerView::TryGetTask() {
  // The answer replaces taskData even when it is None, so the previous errand is forgotten here.
  taskData = WorkerMgr::Instance().TryGetTask(this);
  if (taskData.WorkerTaskType == WorkerTaskType::None) return false;
  if (taskData.WorkerTask) WalkToFacilityTask(false);
  return true;
}

// Starts on the task already stored in taskData, without asking the manager for one.
void WorkerView::StartTask() {
  if (taskData.WorkerTask) WalkToFacilityTask(false);
}

void WorkerView::WalkTo(const glm::vec3& pos, WorkerState next) {
  NextState = next;
  targetPos = glm::vec3(pos.x, 0.0f, pos.z);
  if (agent) {
    // StopAgent disabled the agent at the last arrival, so it is enabled again before it gets a
    // destination.
    agent->SetEnabled(true);
    agent->SetStopped(false);
    agent->SetDestination(targetPos);
  }
  State = WorkerState::Walk;
  SetAnimState(WorkerAnimState::Run);
}

// With isProduct false the goal is the current machine of the chain; with true it is the build
// that needs the finished material. The goal is kept in lastFacilityData, which SubmitRoutine and
// FacilityBuildComplete use to tell whether the worker should wait there.
void WorkerView::WalkToFacilityTask(bool isProduct) {
  WorkerTask* task = taskData.WorkerTask;
  if (!task) return;
  FacilityData* f = nullptr;
  if (!isProduct) f = task->targetFacility;
  else if (task->BuildTaskData.IsUseResearch) f = FacilityMgr::Instance().GetFacilityData(FacilityType::ResearchUnits);
  else f = FacilityMgr::Instance().GetFacilityDataByID(task->BuildTaskData.BuildIndex);
  lastFacilityData = f;
  WalkToFacility(f, WorkerState::Submit);
}

// A null facility is logged and leaves the worker's state and target as they were.
void WorkerView::WalkToFacility(FacilityData* f, WorkerState next) {
  if (!f) {
    eng::log::Error("facilityData is null!");
    return;
  }
  const glm::vec3 here = Trans ? Trans->position() : targetPos;
  FacilityView* view = FacilityViewMgr::Instance().GetFacilityView(f->Type());
  // A facility without a view (its template failed) is served where the worker stands.
  const glm::vec3 stand = view ? view->GetStandPos(here) : here;
  const glm::vec3 snapped = eng::Navigation::ProjectOnto({stand.x, 0.1f, stand.z}, kGroundArea, kFacilitySnap);
  WalkTo(snapped, next);
}

void WorkerView::WalkToCarPartTask() {
  if (!taskData.WorkerTask) return;
  IBuild* car = CarSite::Instance().GetCarView();
  const glm::vec3 here = Trans ? Trans->position() : targetPos;
  // No car in the scene: the units are handed over where the worker stands (never lost).
  const glm::vec3 stand = car ? car->GetStandPos(here) : here;
  WalkTo(eng::Navigation::ProjectOnto(stand, kGroundArea, kCarSnap), WorkerState::Submit);
}

void WorkerView::SetState(WorkerState s) {
  State = s;
  switch (s) {
    case WorkerState::Submit:
      Submit();
      SetAnimState(WorkerAnimState::Idle);
      break;
    case WorkerState::WaitBuilding: SetAnimState(WorkerAnimState::Work); break;
    case WorkerState::Walk: SetAnimState(WorkerAnimState::Run); break;
    default: SetAnimState(WorkerAnimState::Idle); break;
  }
}

void WorkerView::SetAnimState(WorkerAnimState s) {
  // Repeating the current animation sends no trigger, so it is not restarted.
  if (s == animState) return;
  // Takes back a trigger the animator may not have used yet, so the old animation cannot start
  // after the new one.
  if (anim) anim->ResetTrigger(WorkerAnimName(animState));
  animState = s;
  if (anim) anim->SetTrigger(WorkerAnimName(s));
}

void WorkerView::TryPutMaterial() {
  if (taskData.WorkerTask && taskData.WorkerTask->TryPutMaterialToMachine()) {
    State = WorkerState::WaitProduction;
    SetAnimState(WorkerAnimState::Idle);
  }
}

// Each cycle adds one unit. With BuildCount 2 the first takes TargetCount from 0 to 1 and the
// worker returns to WaitCreate; the second makes it 2. It then walks to the next machine or, if it
// holds the material the build wants, to the facility or the car.
void WorkerView::GetProduction() {
  WorkerTask* task = taskData.WorkerTask;
  if (!task) return;
  const int t0 = task->TargetCount;
  // Read before MachineCreateOver, which clears targetFacility once the count is full; the view is
  // still needed as the start of the flight.
  FacilityData* f = task->targetFacility;
  task->MachineCreateOver();
  const int t1 = task->TargetCount;
  FacilityView* view = f ? FacilityViewMgr::Instance().GetFacilityViewFormID(f->BuildIndex()) : nullptr;
  if (task->TargetCount < task->BuildTaskData.BuildCount) {
    State = WorkerState::WaitCreate;
    SetAnimState(WorkerAnimState::Idle);
  } else if (task->BuildTaskData.CurrencyType != task->targetCurrencyType) {
    task->CreateNextMaterial();
    WalkToFacility(task->targetFacility, WorkerState::Submit);
  } else if (taskData.WorkerTaskType == WorkerTaskType::BuildFacility) {
    WalkToFacilityTask(true);
  } else {
    WalkToCarPartTask();
  }
  if (view && taskData.WorkerTask) FlyToPlayer(t1 - t0, view->GetFlyToWorkerTR(), task->targetCurrencyType);
}

void WorkerView::FlyToPlayer(int addCount, eng::Node* startTR, EnumCurrencyType currencyType) {
  if (addCount <= 0 || IsRaw(currencyType)) return;
  FlyCurrencyToPlayer(GetPackageGO(currencyType, 0), startTR, ProductTR, currencyType);
}

void WorkerView::FlyCurrencyToPlayer(eng::Node* originGO, eng::Node* startPos, eng::Node* targetTR, EnumCurrencyType type) {
  if (!startPos || !targetTR) {
    RefreshCarry(false);
    return;
  }
  const glm::vec3 to = targetTR->position();
  FlightSpec spec{EnumName(type), startPos->position(), originGO ? originGO->lossyScale() : glm::vec3(1.0f), glm::vec3(0.0f),
                  kToPlayerSeconds};
  // The package appears on landing and shows what the task holds at that moment. A flight that
  // cannot start shows it at once.
  const auto landed = [this] { RefreshCarry(false); };
  if (!FlyProduct(spec, {to + glm::vec3(0, 2.5f, 0), to + glm::vec3(0, 1.0f, 0)}, landed)) landed();
}

void WorkerView::FlyCurrencyToTarget(eng::Node* originGO, eng::Node* targetTR, std::function<void()> action, EnumCurrencyType kind,
                                     EnumCurrencyType material) {
  if (!originGO || !targetTR) {
    ReportFlightless(material, !originGO);
    if (action) action();
    return;
  }
  const glm::vec3 to = targetTR->position();
  FlightSpec spec{originGO->name(), originGO->position(), originGO->lossyScale(), eng::EulerDegreesFromQuat(originGO->rotation()),
                  kToTargetSeconds};
  // Hidden only after spec has copied its name and pose, so the unit seems to leave the worker's
  // hands.
  originGO->SetActive(false);
  // A failed take-off leaves `action` untouched (it is only moved from once the flight starts).
  const bool flying = kind == EnumCurrencyType::Paint ? FlyProduct(spec, {to}, std::move(action))
                                                      : FlyProduct(spec, {to + glm::vec3(0, 5, 0), to + glm::vec3(0, 1, 0)}, std::move(action));
  if (!flying) {
    ReportFlightless(material, false);
    if (action) action();
  }
}

void WorkerView::ReportFlightless(EnumCurrencyType material, bool noPackage) {
  // Once per worker and material: the asset does not come back by itself.
  const auto bit = 1u << static_cast<unsigned>(material);
  if (flightlessReported_ & bit) return;
  flightlessReported_ |= bit;
  if (noPackage) eng::log::Error("Fly To originGO is null!");
  eng::log::Warning(std::string("worker: ") + std::string(EnumName(material)) + " handed over without its flight");
}

void WorkerView::Submit() {
  if (!taskData.WorkerTask) return;
  // At most one hand-over runs per worker; a second would deliver the same units again.
  if (submitRoutine_) CoDelegator::StopCoroutineEx(submitRoutine_);
  submitRoutine_ = CoDelegator::Coroutine(SubmitRoutine());
}

// The caller must have checked that a task exists. Empty hands or an unknown id return with
// IsWaitAddComplete untouched, so nothing is waited for; this is the normal case on reaching the
// first facility of a chain.
void WorkerView::FacilityHandOver(int id) {
  WorkerTask* task = taskData.WorkerTask;
  FacilityData* f = FacilityMgr::Instance().GetFacilityDataByID(id);
  if (task->targetCurrencyType == EnumCurrencyType::None || !f) return;
  FacilityViewMgr& views = FacilityViewMgr::Instance();
  const bool point = f->Type() == FacilityType::GlassPoint || f->Type() == FacilityType::MetalPoint;
  FacilityView* view = point ? views.GetResearchUnitView() : views.GetFacilityViewFormID(id);
  eng::Node* target = view ? view->Trans : nullptr;
  const int n = task->TargetCount;
  const EnumCurrencyType m = task->targetCurrencyType;
  // The second unit is only for show. With n = 2 it plays the receive effect, while the first
  // unit's landing adds both units in one call.
  if (n >= 2) FlyCurrencyToTarget(GetPackageGO(m, 1), target, [view] { if (view) view->PlayGetFX(); }, EnumCurrencyType::None, m);
  // The flag and the record are set before the take-off because a missing package or target runs
  // LandDelivery inside the call. Set afterwards, the flag would stay true and SubmitRoutine would
  // wait forever.
  IsWaitAddComplete = true;
  pending_ = {f, m, n, view, false};
  FlyCurrencyToTarget(GetPackageGO(m, 0), target, [this] { LandDelivery(); }, EnumCurrencyType::None, m);
}

void WorkerView::LandDelivery() {
  // Emptying the record as it is read means a second call finds no build and adds nothing.
  const PendingDelivery d = std::exchange(pending_, {});
  if (d.build) d.build->AddCurrency(d.material, d.count);
  IsWaitAddComplete = false;
  if (d.car) Send::SendMsg(SendType::PlayZadaziGetFX);
  else if (d.view) d.view->PlayGetFX();
}

// Works like FacilityHandOver but aims at the car's step node. The material is also passed as the
// kind, so paint takes its own flight path here, whereas a facility delivery passes None.
void WorkerView::CarHandOver(int id) {
  WorkerTask* task = taskData.WorkerTask;
  CarPartData* p = CarMgr::Instance().GetCarParttDataByID(id);
  if (!p) return;
  eng::Node* step = CarSite::Instance().GetStepTF();
  const int n = task->TargetCount;
  const EnumCurrencyType m = task->targetCurrencyType;
  if (n >= 2) FlyCurrencyToTarget(GetPackageGO(m, 1), step, [] { Send::SendMsg(SendType::PlayZadaziGetFX); }, m, m);
  IsWaitAddComplete = true;
  pending_ = {p, m, n, nullptr, true};
  FlyCurrencyToTarget(GetPackageGO(m, 0), step, [this] { LandDelivery(); }, m, m);
}

Routine WorkerView::SubmitRoutine() {
  co_await WaitSeconds(kSubmitDelay);
  // Read after the pause, since the task may have been dropped meanwhile.
  WorkerTask* task = taskData.WorkerTask;
  if (!task) {
    submitRoutine_ = {};
    co_return;
  }
  const bool held = task->BuildTaskData.CurrencyType == task->targetCurrencyType;
  // Not yet the material the build wants, so this is a machine of the chain: its input is handed
  // over and Update takes over through WaitCreate.
  if (!held) {
    FacilityHandOver(task->targetFacility ? task->targetFacility->BuildIndex() : 0);
    State = WorkerState::WaitCreate;
    SetAnimState(WorkerAnimState::Idle);
    submitRoutine_ = {};
    co_return;
  }
  if (taskData.WorkerTaskType == WorkerTaskType::BuildCar) CarHandOver(task->BuildTaskData.BuildIndex);
  else FacilityHandOver(task->BuildTaskData.BuildIndex);

  // The task stays open until its units have landed, so the units in the air always belong to an
  // errand; only then may a leaving extra worker drop it and walk off.
  while (IsWaitAddComplete) co_await NextFrame();
  if (IsRewardWorker && ReadyRecycle) {
    // Dropped before Recycle so that the worker walks off without an errand, and RefreshCarry,
    // finding no task, clears its hands.
    DropTask();
    RefreshCarry(false);
    submitRoutine_ = {};
    Recycle();
    co_return;
  }
  // Nothing below suspends, so the handle is released here and a later Submit does not stop a
  // finished coroutine.
  submitRoutine_ = {};
  if (!IsRewardWorker) AdManager::Instance().ShowInterstitialAD();

  const bool car = CarMgr::Instance().IsBuildingCar();
  // A car-only worker skips the branch that waits at a facility under construction.
  if (IsOnlyBuildCar) {
    taskType = car ? WorkerTaskType::BuildCar : WorkerTaskType::None;
  } else if (lastFacilityData && lastFacilityData->State() == BuildingState::WaitBuildOver) {
    taskType = WorkerTaskType::WaitBuildComplete;
    if (FacilityView* v = FacilityViewMgr::Instance().GetFacilityViewFormID(lastFacilityData->BuildIndex()); v && v->Trans && Trans)
      lookTW = eng::Tweens::LookAt(*Trans, v->Trans->position(), kLookAtBuildSeconds, true);
    State = WorkerState::WaitBuilding;
    SetAnimState(WorkerAnimState::Work);
    // Ends without asking for an errand; FacilityBuildComplete releases the worker later.
    co_return;
  } else {
    taskType = car ? WorkerTaskType::BuildCar
                   : (FacilityMgr::Instance().IsBuilding() ? WorkerTaskType::BuildFacility : WorkerTaskType::None);
  }
  taskData = WorkerMgr::Instance().TryGetTask(this);
  // Called after the new answer is stored, so the hands show the new task, which starts with
  // nothing held, or no task at all.
  RefreshCarry(false);
  if (taskData.WorkerTaskType == WorkerTaskType::None) {
    taskType = WorkerTaskType::None;
    WalkTo(oriPos, WorkerState::Idle);
  } else if ((taskType == WorkerTaskType::BuildFacility || taskType == WorkerTaskType::BuildCar) && taskData.WorkerTask) {
    WalkToFacilityTask(false);
  } else {
    WalkTo(oriPos, WorkerState::Idle);
  }
}

void WorkerView::RefreshCarry(bool isWaitAnim) {
  WorkerTask* task = taskData.WorkerTask;
  if (!task) {
    SetPackage(EnumCurrencyType::None, 0);
    return;
  }
  if (!IsRaw(task->targetCurrencyType) || isWaitAnim) SetPackage(task->targetCurrencyType, task->TargetCount);
}

void WorkerView::SetPackage(EnumCurrencyType type, int count) {
  const std::string_view name = EnumName(type);
  const bool hasTask = taskData.WorkerTask != nullptr;
  for (auto& [groupName, group] : ProductionDic) {
    if (groupName != name) {
      group->SetActive(false);
      continue;
    }
    group->SetActive(hasTask);
    // Shows the first count units: with count 1, child 0 is on and child 1 off.
    for (std::size_t i = 0; i < group->childCount(); ++i) group->GetChild(i)->SetActive(static_cast<int>(i) < count);
  }
}

eng::Node* WorkerView::GetPackageGO(EnumCurrencyType type, int index) const {
  auto it = ProductionDic.find(EnumName(type));
  if (it == ProductionDic.end() || index < 0) return nullptr;
  return it->second->GetChild(static_cast<std::size_t>(index));
}

void WorkerView::RefreshMoveSpeed() {
  const FacilityData* researchers = FacilityMgr::Instance().GetFacilityData(FacilityType::Researchers);
  const int level = researchers ? researchers->Level() : 0;
  const float boost = WorkerMgr::Instance().IsManagerInUse() ? 2.0f : 1.0f;
  moveSpeed_ = (defSpeed + kSpeedPerResearchLevel * static_cast<float>(level)) * boost;
  if (agent) agent->SetSpeed(moveSpeed_);
  // Animation speed follows walking speed. At researchers level 8 a worker moves at 5 + 8 × 0.125
  // = 6, doubled to 12 by the manager reward, and animates at 12 / 5 = 2.4.
  if (anim) anim->speed = moveSpeed_ / defSpeed;
}

// Returns true only if this worker was waiting at f.
bool WorkerView::FacilityBuildComplete(FacilityData* f) {
  if (f != lastFacilityData || State != WorkerState::WaitBuilding) return false;
  lastFacilityData = nullptr;
  // Ends the turn towards the building so it does not work against the walk's own rotation.
  lookTW.Kill();
  if (IsRewardWorker && ReadyRecycle) {
    DropTask();
    Recycle();
  } else {
    WalkTo(oriPos, WorkerState::Idle);
  }
  return true;
}

// Both kind and build index must match, so workers on other errands carry on.
void WorkerView::ResetTask(WorkerTaskType type, int buildIndex) {
  WorkerTask* task = taskData.WorkerTask;
  if (!task || (ItemGO && !ItemGO->activeSelf())) return;
  if (task->BuildTaskData.TaskType != type || task->BuildTaskData.BuildIndex != buildIndex) return;
  // Stopped first: with the waiting flag cleared, the routine would otherwise wake and ask for a
  // new errand while the worker walks home. pending_ is left alone, so units already in the air
  // still count when they land.
  if (submitRoutine_) CoDelegator::StopCoroutineEx(submitRoutine_);
  submitRoutine_ = {};
  IsWaitAddComplete = false;
  DropTask();
  RefreshCarry(false);
  WalkTo(oriPos, WorkerState::Idle);
}

void WorkerView::ShowSpawnEffect() {
  if (ps) ps->Play(true);
}

}  // namespace cw
