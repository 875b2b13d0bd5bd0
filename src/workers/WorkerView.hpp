#pragma once
// One worker in the scene: walks the site on the navigation mesh, waits at facilities while they
// produce, shows what it carries, flies it into the build and asks the worker manager for the
// next errand. Driven by WorkerMgr::Update; the hired extra worker derives from it.
#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "core/CoDelegator.hpp"
#include "refdata/EnumCurrencyType.hpp"
#include "economy/ProductionWorker.hpp"
#include "platform/tween/Tween.hpp"
#include "views/common/ProductHolder.hpp"
#include "workers/WorkerTask.hpp"

namespace eng {
class Node;
class Animator;
class NavAgent;
class ParticleSystem;
}  // namespace eng

namespace cw {

class FacilityData;
class FacilityView;
class IBuildData;

enum class WorkerState : std::int32_t {
  None = 0,
  Idle = 1,
  Walk = 2,
  WaitCreate = 3,
  WaitProduction = 4,
  WaitBuilding = 5,
  Building = 6,
  Submit = 7,
};

/// Animation; each name is also an animator trigger of the character.
enum class WorkerAnimState : std::int32_t { Idle = 0, Run = 1, Hire = 2, Talk = 3, Work = 4 };

const char* WorkerAnimName(WorkerAnimState s);
const char* WorkerStateName(WorkerState s);

class WorkerView : public IProductionWorker, public IProductHolder {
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
  /// Squared distance at which a walk has arrived, square units.
  static constexpr float kArriveDistanceSq = 0.2f;
  /// Search radius when projecting a stand point onto the ground: facilities, car. Units.
  static constexpr float kFacilitySnap = 5.0f;
  static constexpr float kCarSnap = 4.0f;
  /// Walkable area workers stand on.
  static constexpr const char* kGroundArea = "Ground";
  /// Node paths of the character template.
  static constexpr const char* kAnimatorPath = "Root";
  static constexpr const char* kProductPath = "Root/Builder/Production";
  static constexpr const char* kShowEffectPath = "ShowEffect";
  /// Object pool group of the character templates.
  static constexpr const char* kPoolGroup = "Worker";

  /// `itemGO`: the character from the pool (may be null when its template is missing: the agent
  /// then runs its errands without a body). `pos`: home. `index`: avoidance priority.
  WorkerView(eng::Node* itemGO, const glm::vec3& pos, int index);
  ~WorkerView() override;
  WorkerView(const WorkerView&) = delete;
  WorkerView& operator=(const WorkerView&) = delete;

  /// At home, idle, active.
  virtual void SetData(bool isOnlyBuildCar);
  /// Cleared: inactive, Update does nothing.
  virtual void ClearData();
  /// Leaves the scene (the hired worker does; an ordinary worker never does).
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
  /// Unit `index` of the package group for `type`, or null.
  eng::Node* GetPackageGO(EnumCurrencyType type, int index) const;
  /// (5 + 0.125 × researchers level) × 2 while the manager reward runs.
  void RefreshMoveSpeed();
  void SetAnimState(WorkerAnimState s);
  void ShowSpawnEffect();
  void StartTask();

  eng::Node* GetProductTR() const override { return ProductTR; }
  const WorkerTaskData& TaskData() const { return taskData; }
  float MoveSpeed() const { return moveSpeed_; }
  const glm::vec3& OriPos() const { return oriPos; }
  const glm::vec3& TargetPos() const { return targetPos; }
  WorkerAnimState AnimState() const { return animState; }
  bool IsWaitingForDelivery() const { return IsWaitAddComplete; }
  eng::NavAgent* Agent() const { return agent; }

  eng::Node* ItemGO = nullptr;
  eng::Node* Trans = nullptr;
  WorkerState State = WorkerState::Idle;
  WorkerState NextState = WorkerState::Idle;
  bool IsOnlyBuildCar = false;
  bool IsRewardWorker = false;
  bool ReadyRecycle = false;
  int Capacity = 2;
  eng::Node* ProductTR = nullptr;

 protected:
  virtual void UpdateIdle();
  void WalkTo(const glm::vec3& pos, WorkerState next);
  /// Drops the task without touching anything else.
  void DropTask() { taskData = {}; }
  bool TryGetTask();

  WorkerTaskData taskData;
  glm::vec3 oriPos{0.0f};
  std::function<void()> walkAction;
  eng::NavAgent* agent = nullptr;
  WorkerAnimState animState = WorkerAnimState::Idle;
  glm::vec3 originAngle{0.0f, -180.0f, 0.0f};
  float timer = 0.0f;
  glm::vec3 targetPos{0.0f};
  eng::Animator* anim = nullptr;
  WorkerTaskType taskType = WorkerTaskType::None;
  eng::Tween lookTW;
  eng::ParticleSystem* ps = nullptr;
  std::map<std::string, eng::Node*, std::less<>> ProductionDic;
  FacilityData* lastFacilityData = nullptr;
  bool IsWaitAddComplete = false;

 private:
  void TryPutMaterial();
  void SetPackage(EnumCurrencyType type, int count);
  void FlyToPlayer(int addCount, eng::Node* startTR, EnumCurrencyType currencyType);
  void Submit();
  Routine SubmitRoutine();
  /// Flies `originGO`'s copy into `targetTR`, then `action`. A missing package or target still
  /// runs `action` at once (with a warning naming `material`), so no delivery is lost.
  void FlyCurrencyToTarget(eng::Node* originGO, eng::Node* targetTR, std::function<void()> action, EnumCurrencyType kind,
                           EnumCurrencyType material);
  void FlyCurrencyToPlayer(eng::Node* originGO, eng::Node* startPos, eng::Node* targetTR, EnumCurrencyType type);
  void WalkToFacilityTask(bool isProduct);
  void WalkToCarPartTask();
  void WalkToFacility(FacilityData* f, WorkerState next);
  void SetState(WorkerState s);
  void FacilityHandOver(int id);
  void CarHandOver(int id);
  void StopAgent();

  /// The delivery in the air (its landing counts it): one per worker at a time.
  struct PendingDelivery {
    IBuildData* build = nullptr;
    EnumCurrencyType material = EnumCurrencyType::None;
    int count = 0;
    FacilityView* view = nullptr;  // facility deliveries: the view that plays its receive effect
    bool car = false;
  };
  void LandDelivery();
  void ReportFlightless(EnumCurrencyType material, bool noPackage);

  PendingDelivery pending_;
  std::uint32_t flightlessReported_ = 0;  // one bit per material
  float moveSpeed_ = defSpeed;
  CoroutineHandle submitRoutine_;
};

}  // namespace cw
