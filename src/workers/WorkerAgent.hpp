#pragma once
// One worker's rules: a state machine that takes errands from the worker manager, walks the
// production chain, waits at facilities while they produce, hands the units over and decides
// what comes next. It owns no scene node: its body (WorkerBody) shows what it decides, and a
// bodiless agent runs the same rules, so the agent is tested without a scene. Driven by
// WorkerMgr::Update; the hired extra worker and the manager are variations of it.
#include <glm/glm.hpp>

#include <functional>
#include <optional>

#include "core/CoDelegator.hpp"
#include "economy/ProductionWorker.hpp"
#include "refdata/EnumCurrencyType.hpp"
#include "views/common/ProductHolder.hpp"
#include "workers/WorkerBody.hpp"
#include "workers/WorkerState.hpp"
#include "workers/WorkerTask.hpp"

namespace cw {

class FacilityData;
class IBuildData;

class WorkerAgent : public IProductionWorker, public IProductHolder {
 public:
  /// Base walking speed, units per second.
  static constexpr float defSpeed = 5.0f;
  /// Extra speed per level of the researchers, units per second.
  static constexpr float kSpeedPerResearchLevel = 0.125f;
  /// Idle workers ask for a task this often, seconds; waiting ones retry a facility this often.
  static constexpr float kIdleAskSeconds = 1.0f;
  static constexpr float kRetrySeconds = 0.5f;
  /// Pause before a hand-over, seconds.
  static constexpr float kSubmitDelay = 0.5f;
  /// Squared distance on the ground plane at which a walk has arrived, square units.
  static constexpr float kArriveDistanceSq = 0.2f;
  /// Search radius when projecting a stand point onto the ground: facilities, car. Units.
  static constexpr float kFacilitySnap = 5.0f;
  static constexpr float kCarSnap = 4.0f;
  /// Walkable area workers stand on.
  static constexpr const char* kGroundArea = "Ground";
  /// The facing taken at home, Euler degrees, and how long the turn takes, seconds.
  static constexpr glm::vec3 originAngle{0.0f, -180.0f, 0.0f};
  static constexpr float kTurnHomeSeconds = 0.25f;

  /// `node`: the character from the pool (null: bodiless). `pos`: home. `index`: avoidance
  /// priority.
  WorkerAgent(eng::Node* node, const glm::vec3& pos, int index);
  WorkerAgent(eng::Node* node, const glm::vec3& pos, int index, std::string_view markPath, bool playMarkEffects);
  ~WorkerAgent() override;
  WorkerAgent(const WorkerAgent&) = delete;
  WorkerAgent& operator=(const WorkerAgent&) = delete;

  /// At home, idle, active.
  virtual void SetData(bool isOnlyBuildCar);
  /// Cleared: inactive, Update does nothing.
  virtual void ClearData();
  /// Leaves the scene (the hired worker and the manager do; an ordinary worker never does).
  virtual void Recycle() {}

  void Update();
  /// Drops the current task if it is for that build and walks home.
  void ResetTask(WorkerTaskType type, int buildIndex);
  /// Releases the worker if it waits at `f` for its construction to end.
  bool FacilityBuildComplete(FacilityData* f);
  /// A production cycle for this worker ended.
  void GetProduction() override;
  /// Shows the carried packages; raw units only when `isWaitAnim` (their flight just landed).
  void RefreshCarry(bool isWaitAnim);
  /// (5 + 0.125 × researchers level) × 2 while the manager reward runs.
  void RefreshMoveSpeed();
  void ShowSpawnEffect() { body_.PlaySpawnEffect(); }
  void StartTask();

  eng::Node* GetProductTR() const override { return body_.ProductAnchor(); }
  WorkerState State() const { return state_; }
  WorkerState NextState() const { return nextState_; }
  const WorkerTaskData& TaskData() const { return taskData; }
  float MoveSpeed() const { return moveSpeed_; }
  const glm::vec3& OriPos() const { return oriPos; }
  const glm::vec3& TargetPos() const { return targetPos; }
  WorkerAnimState AnimState() const { return animState; }
  bool IsWaitingForDelivery() const { return IsWaitAddComplete; }
  /// True only while its landing units are being counted into their build (inside the landing's
  /// count announcement), so a listener can tell whose hand-over a count rise is.
  bool IsLandingDelivery() const { return IsWaitAddComplete && !pending_.build; }
  bool IsOnlyBuildCar() const { return isOnlyBuildCar_; }
  /// Most units one task may ask for.
  int Capacity() const { return kCapacity; }
  WorkerBody& Body() { return body_; }
  const WorkerBody& Body() const { return body_; }

 protected:
  static constexpr int kCapacity = 2;

  virtual void UpdateIdle();
  /// The one way the state changes; the animation follows the state unless `anim` names one.
  void SetState(WorkerState s, std::optional<WorkerAnimState> anim = std::nullopt);
  /// The animation a state plays.
  virtual WorkerAnimState AnimFor(WorkerState s) const;
  /// Whether a delivery asks the advertisement service for an interstitial.
  virtual bool AsksForInterstitial() const { return true; }
  /// Whether the worker leaves the site instead of taking its next errand.
  virtual bool LeavesAfterErrand() const { return false; }
  void SetAnimState(WorkerAnimState s);
  void WalkTo(const glm::vec3& pos, WorkerState next);
  /// Drops the task without touching anything else.
  void DropTask() { taskData = {}; }
  bool TryGetTask();
  /// Puts the worker at `pos`, idle, with no walk pending.
  void StandAt(const glm::vec3& pos);
  /// SetData's common part: standing idle at `at`, speed refreshed, active.
  void Prepare(bool isOnlyBuildCar, const glm::vec3& at);

  WorkerBody body_;
  WorkerTaskData taskData;
  glm::vec3 oriPos{0.0f};
  std::function<void()> walkAction;
  WorkerAnimState animState = WorkerAnimState::Idle;
  float timer = 0.0f;
  glm::vec3 targetPos{0.0f};
  WorkerTaskType taskType = WorkerTaskType::None;
  FacilityData* lastFacilityData = nullptr;
  bool IsWaitAddComplete = false;

 private:
  void TryPutMaterial();
  void Submit();
  Routine SubmitRoutine();
  void WalkToFacilityTask(bool isProduct);
  void WalkToCarPartTask();
  void WalkToFacility(FacilityData* f, WorkerState next);
  void FacilityHandOver(int id);
  void CarHandOver(int id);
  void Arrive();

  /// The delivery in the air (its landing counts it): one per worker at a time.
  struct PendingDelivery {
    IBuildData* build = nullptr;
    EnumCurrencyType material = EnumCurrencyType::None;
    int count = 0;
  };
  void LandDelivery();

  WorkerState state_ = WorkerState::Idle;
  WorkerState nextState_ = WorkerState::Idle;
  bool isOnlyBuildCar_ = false;
  PendingDelivery pending_;
  float moveSpeed_ = defSpeed;
  CoroutineHandle submitRoutine_;
};

}  // namespace cw
