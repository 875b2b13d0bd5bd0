#pragma once
// Owns every worker and every errand: sizes the crew from the research units' level, hands out
// delivery tasks (facility builds before car parts), drives the workers every frame and relays
// the facility and reward messages to them.
#include <glm/glm.hpp>

#include <memory>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ObjectPool.hpp"
#include "core/Send.hpp"
#include "core/Singleton.hpp"
#include "workers/WorkerAgent.hpp"
#include "workers/WorkerTask.hpp"

namespace cw {

class IBuildData;

class WorkerMgr : public Singleton<WorkerMgr> {
 public:
  /// Preference key of the first-time guide flag.
  static constexpr const char* kGuideKey = "Guide";
  /// Template of the ordinary workers.
  static constexpr const char* kWorkerTemplate = "worker1";
  /// Home of the first worker; the next ones stand kHomeSpacing further along x. Units.
  static constexpr glm::vec3 kFirstHome{-11.0f, 0.0f, -6.0f};
  static constexpr float kHomeSpacing = 1.5f;
  /// Avoidance priorities handed to ordinary workers cycle through [kFirstPriority, kPriorityWrap).
  static constexpr int kFirstPriority = 10;
  static constexpr int kPriorityWrap = 90;
  /// Where the reward characters appear and leave; where the extra worker stands when offered.
  static constexpr glm::vec3 rewardSpawnPos{-21.8f, 0.0f, -31.8f};
  static constexpr glm::vec3 showPos{-16.6f, 0.0f, -2.5f};

  WorkerMgr();
  ~WorkerMgr() override;

  bool isOnGuide() const { return m_isOnGuide; }
  void SetIsOnGuide(bool value);

  /// Loads the guide flag, creates the crew (no spawn effect), registers the handlers.
  void Init();
  void Clear() { ClearMsg(); }
  void InitMsg();
  void ClearMsg();
  /// Every frame: each ordinary worker in creation order, then the reward worker and manager.
  void Update();

  /// Picks and reserves a task for `worker`: the first facility build with unassigned material
  /// (unless the worker is car-only), else the first car part. {None, null} when nothing needs
  /// material, and for a material no facility produces (logged once per build and material).
  WorkerTaskData TryGetTask(WorkerAgent* worker);
  void RecyclePersonTask(WorkerTask* task);
  /// True when the extra worker is not in the scene.
  bool IsRewardWorkerHide() const;

  // --- the reward characters ---------------------------------------------------------------
  /// The extra worker of the CarWorker reward, made on its first offer as an `Agent` (from the
  /// template Agent::kTemplate, at showPos); the manager of the Manager reward likewise (at
  /// rewardSpawnPos). Each is made once and then owned, driven and relayed to from here until the
  /// world is reset; null when the one already made is of another type.
  template <class Agent>
  Agent* MakeRewardWorker() {
    return MakeRewardCharacter<Agent>(rewardWorker, showPos);
  }
  template <class Agent>
  Agent* MakeRewardManager() {
    return MakeRewardCharacter<Agent>(rewardManager, rewardSpawnPos);
  }
  WorkerAgent* RewardWorker() const { return rewardWorker.get(); }
  WorkerAgent* RewardManager() const { return rewardManager.get(); }
  /// The next avoidance priority for a reward character (no wrap, as for ordinary workers).
  int TakeRewardPriority() { return index++; }
  /// Every worker walks twice as fast while the manager reward runs (its timer).
  bool IsManagerInUse() const;

  const std::vector<std::unique_ptr<WorkerAgent>>& Workers() const { return itemViewList; }
  /// Task objects handed out and not yet finished; a worker's old task returns to the spare list
  /// when it asks for the next one, so this stays as long as the crew.
  const std::vector<WorkerTask*>& UsePersonTaskList() const { return UsePersonTaskList_; }
  std::size_t TaskObjectCount() const { return ownedTasks_.size(); }
  int NextPriority() const { return index; }

 private:
  void InitWorker(bool showAnim);
  void CreateWorker(std::string_view workerName, bool isOnlyBuildCar, const glm::vec3& spawnPos, bool showAnim);
  template <class Agent>
  Agent* MakeRewardCharacter(std::unique_ptr<WorkerAgent>& slot, const glm::vec3& pos) {
    if (!slot) {
      eng::Node* go = ObjectPool::Instance().Get(WorkerBody::kPoolGroup, Agent::kTemplate, false);
      slot = std::make_unique<Agent>(go, pos, TakeRewardPriority());
    }
    return dynamic_cast<Agent*>(slot.get());
  }
  WorkerTask* CreatePersonTask(const BuildTaskData& taskData, WorkerAgent* worker);
  /// False (with a one-time error) when no facility produces the material `build` would hand out next.
  bool HasProducerForNext(const IBuildData& build, int buildId);

  void OnFacilityBuildOver(Payload p);
  void OnFacilityLevelChange(Payload p);
  void OnRefreshWorkerCarry(Payload p);
  void OnRewardComplete(Payload p);
  void OnADRewardStateChange(Payload p);
  void RefreshAllSpeeds();

  std::vector<WorkerTask*> WaitUseTaskList;
  std::vector<WorkerTask*> UsePersonTaskList_;
  std::vector<std::unique_ptr<WorkerTask>> ownedTasks_;
  std::vector<std::unique_ptr<WorkerAgent>> itemViewList;
  std::unique_ptr<WorkerAgent> rewardWorker;
  std::unique_ptr<WorkerAgent> rewardManager;
  int index = kFirstPriority;
  bool m_isOnGuide = true;
  std::set<std::pair<int, int>> reportedNoProducer_;
};

}  // namespace cw
