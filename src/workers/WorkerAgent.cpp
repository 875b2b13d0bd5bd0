/*
 * Steps one worker through its errands. An errand from WorkerMgr lands in taskData; WalkTo starts
 * a walk, Arrive enters the state chosen for its end, and entering Submit starts SubmitRoutine,
 * which hands the units over and then waits for production, takes another errand or sends the
 * worker home. GetProduction moves the errand along when a facility has finished a cycle. Frame
 * updates, the coroutine and landing callbacks share taskData, pending_ and IsWaitAddComplete, so
 * the order in which these are written matters.
 */
#include "workers/WorkerAgent.hpp"

#include <cmath>
#include <utility>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/Navigation.hpp"
#include "platform/time/Time.hpp"
#include "refdata/RefFacilityData.hpp"
#include "services/AdManager.hpp"
#include "views/car/CarViewMgr.hpp"
#include "views/common/IBuild.hpp"
#include "views/facility/FacilityView.hpp"
#include "views/facility/FacilityViewMgr.hpp"
#include "workers/WorkerMgr.hpp"

namespace cw {
namespace {

bool IsRaw(EnumCurrencyType t) { return t == EnumCurrencyType::Glass || t == EnumCurrencyType::Metal; }

constexpr float kLookAtBuildSeconds = 0.3f;

}  // namespace

WorkerAgent::WorkerAgent(eng::Node* node, const glm::vec3& pos, int index) : WorkerAgent(node, pos, index, {}, false) {}

WorkerAgent::WorkerAgent(eng::Node* node, const glm::vec3& pos, int index, std::string_view markPath, bool playMarkEffects)
    : body_(node, markPath, playMarkEffects), oriPos(pos) {
  body_.SetAvoidancePriority(index);
}

WorkerAgent::~WorkerAgent() {
  // The coroutine works on this object's members, so it must not outlive the agent.
  if (submitRoutine_) CoDelegator::StopCoroutineEx(submitRoutine_);
}

void WorkerAgent::StandAt(const glm::vec3& pos) {
  animState = WorkerAnimState::Idle;  // a fresh character: no trigger to reset
  SetState(WorkerState::Idle);
  targetPos = pos;
  body_.Place(pos, originAngle);
}

void WorkerAgent::SetData(bool isOnlyBuildCar) {
  IsWaitAddComplete = false;
  Prepare(isOnlyBuildCar, oriPos);
}

void WorkerAgent::Prepare(bool isOnlyBuildCar, const glm::vec3& at) {
  isOnlyBuildCar_ = isOnlyBuildCar;
  body_.StopWalking();
  StandAt(at);
  RefreshMoveSpeed();
  body_.SetActive(true);
}

void WorkerAgent::ClearData() {
  isOnlyBuildCar_ = false;
  SetState(WorkerState::None);
  body_.SetActive(false);
}

void WorkerAgent::Update() {
  switch (state_) {
    case WorkerState::WaitCreate:
      timer += eng::Time::deltaTime;
      // The test is strict: with 0.25 s frames from zero, 0.25 and 0.5 pass and the retry comes at
      // 0.75. UpdateIdle uses the same timer and a state change does not reset it, so a first
      // retry may come sooner.
      if (timer > kRetrySeconds) {
        timer = 0.0f;
        TryPutMaterial();
      }
      break;
    case WorkerState::Walk: {
      // Measured on the ground plane: targets lie at height 0, the mesh a little above it.
      const glm::vec3 here = body_.Position();
      const glm::vec2 d(here.x - targetPos.x, here.z - targetPos.z);
      const float distanceSq = glm::dot(d, d);
      // The limit is squared, about 0.45 units. An offset of (0.3, 0.3) gives 0.18 and arrives;
      // (0.5, 0) gives 0.25, so the body brakes for the remaining 0.5.
      if (distanceSq < kArriveDistanceSq) Arrive();
      else body_.BrakeFor(std::sqrt(distanceSq));
      break;
    }
    case WorkerState::Idle: UpdateIdle(); break;
    default: break;
  }
}

void WorkerAgent::Arrive() {
  if (walkAction) {
    // Moved to a local first, so the action may clear the agent or set a new walkAction without
    // destroying the function that is running.
    auto action = std::move(walkAction);
    walkAction = nullptr;
    action();
  }
  if (!body_.IsActive()) return;  // the arrival cleared it
  body_.StopWalking();
  // The comparison is exact. WalkTo sets the target's height to 0, so a walk home is recognised if
  // oriPos lies at height 0 too.
  if (targetPos == oriPos) body_.TurnTo(originAngle, kTurnHomeSeconds);
  SetState(nextState_);
}

void WorkerAgent::UpdateIdle() {
  timer += eng::Time::deltaTime;
  if (timer >= kIdleAskSeconds) {
    timer = 0.0f;
    TryGetTask();
  }
}

// True means a task type was given, even if it came without a WorkerTask; in that case no walk
// starts.
bool WorkerAgent::TryGetTask() {
  taskData = WorkerMgr::Instance().TryGetTask(this);
  if (taskData.WorkerTaskType == WorkerTaskType::None) return false;
  if (taskData.WorkerTask) WalkToFacilityTask(false);
  return true;
}

void WorkerAgent::StartTask() {
  if (taskData.WorkerTask) WalkToFacilityTask(false);
}

void WorkerAgent::WalkTo(const glm::vec3& pos, WorkerState next) {
  nextState_ = next;
  targetPos = glm::vec3(pos.x, 0.0f, pos.z);
  body_.WalkTo(targetPos);
  SetState(WorkerState::Walk);
}

void WorkerAgent::WalkToFacilityTask(bool isProduct) {
  WorkerTask* task = taskData.WorkerTask;
  if (!task) return;
  FacilityData* f = nullptr;
  if (!isProduct) f = task->targetFacility;
  else if (task->BuildTaskData.IsUseResearch) f = FacilityMgr::Instance().GetFacilityData(FacilityType::ResearchUnits);
  else f = FacilityMgr::Instance().GetFacilityDataByID(task->BuildTaskData.BuildIndex);
  // SubmitRoutine looks at this facility after the delivery to decide whether the worker stays to
  // watch the construction end.
  lastFacilityData = f;
  WalkToFacility(f, WorkerState::Submit);
}

void WorkerAgent::WalkToFacility(FacilityData* f, WorkerState next) {
  if (!f) {
    eng::log::Error("facilityData is null!");
    return;
  }
  const glm::vec3 here = body_.Position();
  FacilityView* view = FacilityViewMgr::Instance().GetFacilityView(f->Type());
  // A facility without a view (its template failed) is served where the worker stands.
  const glm::vec3 stand = view ? view->GetStandPos(here) : here;
  WalkTo(eng::Navigation::ProjectOnto({stand.x, 0.1f, stand.z}, kGroundArea, kFacilitySnap), next);
}

void WorkerAgent::WalkToCarPartTask() {
  if (!taskData.WorkerTask) return;
  IBuild* car = CarViewMgr::Instance().GetCarView();
  const glm::vec3 here = body_.Position();
  // No car in the scene: the units are handed over where the worker stands (never lost).
  const glm::vec3 stand = car ? car->GetStandPos(here) : here;
  WalkTo(eng::Navigation::ProjectOnto(stand, kGroundArea, kCarSnap), WorkerState::Submit);
}

WorkerAnimState WorkerAgent::AnimFor(WorkerState s) const {
  switch (s) {
    case WorkerState::None: return animState;  // cleared: the character is hidden as it stands
    case WorkerState::WaitBuilding: return WorkerAnimState::Work;
    case WorkerState::Walk: return WorkerAnimState::Run;
    default: return WorkerAnimState::Idle;
  }
}

void WorkerAgent::SetState(WorkerState s, std::optional<WorkerAnimState> anim) {
  state_ = s;
  // Submit starts a coroutine that begins with the 0.5 s pause, so its own state changes come
  // after the animation below is set.
  if (s == WorkerState::Submit) Submit();
  SetAnimState(anim.value_or(AnimFor(s)));
}

void WorkerAgent::SetAnimState(WorkerAnimState s) {
  if (s == animState) return;
  body_.PlayAnimation(animState, s);
  animState = s;
}

void WorkerAgent::TryPutMaterial() {
  // On failure the state stays WaitCreate, and Update tries again after the retry time.
  if (taskData.WorkerTask && taskData.WorkerTask->TryPutMaterialToMachine()) SetState(WorkerState::WaitProduction);
}

void WorkerAgent::GetProduction() {
  WorkerTask* task = taskData.WorkerTask;
  if (!task) return;
  const int t0 = task->TargetCount;
  // Facility and counts are read before CreateNextMaterial, because the next walk reads
  // targetFacility again while the flight must start where the units were made.
  FacilityData* f = task->targetFacility;
  task->MachineCreateOver();
  const int t1 = task->TargetCount;
  // With BuildCount 2, a count of 1 sends the worker back to WaitCreate. At 2 the units go on to
  // the next facility if they are not yet the build's own material, otherwise to the building site
  // or the car.
  if (task->TargetCount < task->BuildTaskData.BuildCount) {
    SetState(WorkerState::WaitCreate);
  } else if (task->BuildTaskData.CurrencyType != task->targetCurrencyType) {
    task->CreateNextMaterial();
    WalkToFacility(task->targetFacility, WorkerState::Submit);
  } else if (taskData.WorkerTaskType == WorkerTaskType::BuildFacility) {
    WalkToFacilityTask(true);
  } else {
    WalkToCarPartTask();
  }
  // Raw units are flown by the resource point itself.
  if (f && taskData.WorkerTask && t1 > t0 && !IsRaw(task->targetCurrencyType))
    body_.ReceiveProduct(f->BuildIndex(), task->targetCurrencyType, [this] { RefreshCarry(false); });
}

void WorkerAgent::Submit() {
  if (!taskData.WorkerTask) return;
  if (submitRoutine_) CoDelegator::StopCoroutineEx(submitRoutine_);
  submitRoutine_ = CoDelegator::Coroutine(SubmitRoutine());
}

void WorkerAgent::FacilityHandOver(int id) {
  WorkerTask* task = taskData.WorkerTask;
  FacilityData* f = FacilityMgr::Instance().GetFacilityDataByID(id);
  if (task->targetCurrencyType == EnumCurrencyType::None || !f) return;
  // Flag and record are set before the flight starts, so a landing finds them complete. On the
  // early return above the flag stays untouched, and SubmitRoutine has nothing to wait for.
  IsWaitAddComplete = true;
  pending_ = {f, task->targetCurrencyType, task->TargetCount};
  body_.FlyIntoFacility(*f, task->targetCurrencyType, task->TargetCount, [this] { LandDelivery(); });
}

void WorkerAgent::CarHandOver(int id) {
  WorkerTask* task = taskData.WorkerTask;
  CarPartData* p = CarMgr::Instance().GetCarParttDataByID(id);
  if (!p) return;
  IsWaitAddComplete = true;
  pending_ = {p, task->targetCurrencyType, task->TargetCount};
  body_.FlyIntoCar(task->targetCurrencyType, task->TargetCount, [this] { LandDelivery(); });
}

void WorkerAgent::LandDelivery() {
  // Emptying the record before AddCurrency while the flag is still set is what makes
  // IsLandingDelivery true during the count. An empty record adds nothing.
  const PendingDelivery d = std::exchange(pending_, {});
  if (d.build) d.build->AddCurrency(d.material, d.count);
  IsWaitAddComplete = false;
}

Routine WorkerAgent::SubmitRoutine() {
  co_await WaitSeconds(kSubmitDelay);
  // Read after the pause, since the task may have been dropped meanwhile.
  WorkerTask* task = taskData.WorkerTask;
  if (!task) {
    submitRoutine_ = {};
    co_return;
  }
  const bool held = task->BuildTaskData.CurrencyType == task->targetCurrencyType;
  // The units are an ingredient, not the build's own material: they go into the producing
  // facility, and the worker waits there without waiting for the landing.
  if (!held) {
    FacilityHandOver(task->targetFacility ? task->targetFacility->BuildIndex() : 0);
    SetState(WorkerState::WaitCreate);
    submitRoutine_ = {};
    co_return;
  }
  if (taskData.WorkerTaskType == WorkerTaskType::BuildCar) CarHandOver(task->BuildTaskData.BuildIndex);
  else FacilityHandOver(task->BuildTaskData.BuildIndex);

  // The task stays open until its units have landed, so the units in the air always belong to an
  // errand; only then may a leaving worker drop it and walk off.
  while (IsWaitAddComplete) co_await NextFrame();
  if (LeavesAfterErrand()) {
    DropTask();
    RefreshCarry(false);
    submitRoutine_ = {};
    Recycle();
    co_return;
  }
  // The handle is emptied before each way out, so a later Submit or the destructor does not try to
  // stop a finished routine.
  submitRoutine_ = {};
  if (AsksForInterstitial()) AdManager::Instance().ShowInterstitialAD();

  const bool car = CarMgr::Instance().IsBuildingCar();
  if (isOnlyBuildCar_) {
    taskType = car ? WorkerTaskType::BuildCar : WorkerTaskType::None;
  } else if (lastFacilityData && lastFacilityData->State() == BuildingState::WaitBuildOver) {
    taskType = WorkerTaskType::WaitBuildComplete;
    body_.FaceFacility(lastFacilityData->BuildIndex(), kLookAtBuildSeconds);
    SetState(WorkerState::WaitBuilding);
    co_return;
  } else {
    // The car comes first: with a car and a facility both under construction, the worker asks for
    // BuildCar.
    taskType = car ? WorkerTaskType::BuildCar
                   : (FacilityMgr::Instance().IsBuilding() ? WorkerTaskType::BuildFacility : WorkerTaskType::None);
  }
  taskData = WorkerMgr::Instance().TryGetTask(this);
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

void WorkerAgent::RefreshCarry(bool isWaitAnim) {
  WorkerTask* task = taskData.WorkerTask;
  if (!task) {
    body_.ShowPackages(EnumCurrencyType::None, 0, false);
    return;
  }
  // Raw units still in flight leave the shown packages as they are.
  if (!IsRaw(task->targetCurrencyType) || isWaitAnim) body_.ShowPackages(task->targetCurrencyType, task->TargetCount, true);
}

void WorkerAgent::RefreshMoveSpeed() {
  const FacilityData* researchers = FacilityMgr::Instance().GetFacilityData(FacilityType::Researchers);
  const int level = researchers ? researchers->Level() : 0;
  const float boost = WorkerMgr::Instance().IsManagerInUse() ? 2.0f : 1.0f;
  // At researchers level 8 with the manager hired: (5 + 0.125 x 8) x 2 = 12, and the animation
  // runs at 12 / 5 = 2.4 times its normal rate.
  moveSpeed_ = (defSpeed + kSpeedPerResearchLevel * static_cast<float>(level)) * boost;
  body_.SetSpeed(moveSpeed_, moveSpeed_ / defSpeed);
}

bool WorkerAgent::FacilityBuildComplete(FacilityData* f) {
  // The result tells the caller whether this worker was the one waiting at `f`.
  if (f != lastFacilityData || state_ != WorkerState::WaitBuilding) return false;
  lastFacilityData = nullptr;
  body_.StopTurning();
  if (LeavesAfterErrand()) {
    DropTask();
    Recycle();
  } else {
    WalkTo(oriPos, WorkerState::Idle);
  }
  return true;
}

void WorkerAgent::ResetTask(WorkerTaskType type, int buildIndex) {
  WorkerTask* task = taskData.WorkerTask;
  if (!task || !body_.IsActive()) return;
  if (task->BuildTaskData.TaskType != type || task->BuildTaskData.BuildIndex != buildIndex) return;
  // Stopped before the flag is cleared: a routine still waiting for its landing would otherwise
  // carry on and ask for another errand.
  if (submitRoutine_) CoDelegator::StopCoroutineEx(submitRoutine_);
  submitRoutine_ = {};
  IsWaitAddComplete = false;
  DropTask();
  RefreshCarry(false);
  WalkTo(oriPos, WorkerState::Idle);
}

}  // namespace cw
