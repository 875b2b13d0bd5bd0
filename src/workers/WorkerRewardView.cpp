#include "workers/WorkerRewardView.hpp"

#include <cstdio>

#include "workers/WorkerMgr.hpp"

namespace cw {

WorkerRewardView::WorkerRewardView(eng::Node* itemGO, const glm::vec3& pos, int index)
    : RewardCharacterView(itemGO, pos, index, ADRewardType::CarWorker, "extra worker", kSpeakPath, false) {
  oriPos = WorkerMgr::showPos;
}

void WorkerRewardView::SetData(bool isOnlyBuildCar) {
  // It enters at the spawn point; its home is where it is offered.
  Prepare(isOnlyBuildCar, WorkerMgr::rewardSpawnPos);
  isRecycle = false;
  ReadyRecycle = false;
  body_.ShowMark(true);
}

void WorkerRewardView::ShowRewardWorker() {
  Log("walks in");
  deliveries_ = 0;
  landing_ = false;
  walkAction = [this] {
    if (RewardIs(ADRewardState::InUse)) return;
    body_.ShowMark(true);
    body_.ResetModelOffset();
  };
  WalkTo(WorkerMgr::showPos, WorkerState::Idle);
}

void WorkerRewardView::WatchDeliveries() {
  // A delivery counts when the units it sent flying have landed.
  const bool flying = IsWaitingForDelivery();
  if (landing_ && !flying) ++deliveries_;
  landing_ = flying;
}

void WorkerRewardView::UpdateIdle() {
  if (RewardIs(ADRewardState::InUse)) {
    WorkerAgent::UpdateIdle();  // asks for a task every second, like any worker
    return;
  }
  if (ReadyRecycle && !isRecycle) Recycle();
}

void WorkerRewardView::Recycle() {
  if (State() == WorkerState::Idle || ReadyRecycle) {
    if (!RewardIs(ADRewardState::Ready)) return;
    isRecycle = true;
    body_.ShowMark(false);
    char line[48];  // formatted in place: the reward's end allocates nothing
    std::snprintf(line, sizeof line, "walks off after %d deliveries", deliveries_);
    Log(line);
    walkAction = [this] { LeaveOnArrival(); };
    // Cleared on arrival; the next offer is counted from then on.
    WalkTo(WorkerMgr::rewardSpawnPos, WorkerState::None);
  } else {
    ReadyRecycle = true;  // busy: it leaves after its current delivery
  }
}

}  // namespace cw
