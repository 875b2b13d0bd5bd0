#include "workers/WorkerRewardView.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/GamePorts.hpp"
#include "platform/log/Log.hpp"
#include "rewards/ADRewardMgr.hpp"
#include "workers/WorkerMgr.hpp"

namespace cw {

WorkerRewardView::WorkerRewardView(eng::Node* itemGO, const glm::vec3& pos, int index)
    : WorkerAgent(itemGO, pos, index, kSpeakPath, false) {
  rewardInfo = ADRewardMgr::Instance().GetInfo(ADRewardType::CarWorker);
  body_.SetTap([this] { OnClickEvent(); });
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
  eng::log::Info("extra worker walks in");
  deliveries_ = 0;
  landing_ = false;
  walkAction = [this] {
    if (rewardInfo && rewardInfo->state == ADRewardState::InUse) return;
    body_.ShowMark(true);
    body_.ResetModelOffset();
  };
  WalkTo(WorkerMgr::showPos, WorkerState::Idle);
}

void WorkerRewardView::Hire() {
  body_.ShowMark(false);
  eng::log::Info("extra worker hired");
}

void WorkerRewardView::WatchDeliveries() {
  // A delivery counts when the units it sent flying have landed.
  const bool flying = IsWaitingForDelivery();
  if (landing_ && !flying) ++deliveries_;
  landing_ = flying;
}

void WorkerRewardView::UpdateIdle() {
  if (rewardInfo && rewardInfo->state == ADRewardState::InUse) {
    WorkerAgent::UpdateIdle();  // asks for a task every second, like any worker
    return;
  }
  if (ReadyRecycle && !isRecycle) Recycle();
}

void WorkerRewardView::Recycle() {
  if (State() == WorkerState::Idle || ReadyRecycle) {
    if (!rewardInfo || rewardInfo->state != ADRewardState::Ready) return;
    isRecycle = true;
    body_.ShowMark(false);
    char line[64];  // formatted in place: the reward's end allocates nothing
    const int n = std::snprintf(line, sizeof line, "extra worker walks off after %d deliveries", deliveries_);
    eng::log::Info(std::string_view(line, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof line) - 1))));
    walkAction = [this] {
      eng::log::Info("extra worker left the site");
      ClearData();
    };
    // Cleared on arrival; the next offer is counted from then on.
    WalkTo(WorkerMgr::rewardSpawnPos, WorkerState::None);
  } else {
    ReadyRecycle = true;  // busy: it leaves after its current delivery
  }
}

void WorkerRewardView::OnClickEvent() {
  if (!rewardInfo || rewardInfo->state != ADRewardState::Show || State() != WorkerState::Idle) return;
  // The ads window opens on the offer when nothing else is in the way.
  if (IOffers* offers = Ports().offers) offers->OfferFromScene(ADRewardType::CarWorker);
}

}  // namespace cw
