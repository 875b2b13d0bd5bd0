#include "workers/ManagerRewardView.hpp"

#include "core/GamePorts.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/Navigation.hpp"
#include "platform/scene/Node.hpp"
#include "platform/time/Time.hpp"
#include "rewards/ADRewardMgr.hpp"
#include "views/car/BattleMgr.hpp"
#include "workers/WorkerMgr.hpp"

namespace cw {

ManagerRewardView::ManagerRewardView(eng::Node* itemGO, const glm::vec3& pos, int index)
    : WorkerAgent(itemGO, pos, index, kEffectPath, true) {
  body_.SetPosition(pos);
  rewardInfo = ADRewardMgr::Instance().GetInfo(ADRewardType::Manager);
  body_.SetTap([this] { OnClickEvent(); });
}

void ManagerRewardView::SetData(bool /*isOnlyBuildCar*/) {
  curTime = 0.0f;
  // Placed without stopping: the agent may still be enabled from the walk off.
  StandAt(oriPos);
  RefreshMoveSpeed();
  body_.SetActive(true);
  body_.ShowMark(rewardInfo && rewardInfo->state == ADRewardState::Show);
  eng::log::Info("manager walks in");
  WalkAndTurn(showPos, WorkerState::Idle);
}

void ManagerRewardView::WalkAndTurn(const glm::vec3& pos, WorkerState next, Arrival arrival) {
  // Two words: the walk's end action is kept inside the std::function.
  walkAction = [this, arrival] {
    body_.TurnTo(originAngle, kTurnSeconds);
    if (arrival == Arrival::Leave) {
      eng::log::Info("manager left the site");
      ClearData();
    }
  };
  WalkTo(pos, next);
}

WorkerAnimState ManagerRewardView::AnimFor(WorkerState s) const {
  if (s == WorkerState::Walk || s == WorkerState::None) return WorkerAgent::AnimFor(s);
  return rewardInfo && rewardInfo->state == ADRewardState::InUse ? WorkerAnimState::Talk : WorkerAnimState::Idle;
}

void ManagerRewardView::UpdateIdle() {
  if (!rewardInfo || rewardInfo->state != ADRewardState::InUse) return;
  curTime += eng::Time::deltaTime;
  if (curTime < randomTime) return;
  curTime = 0.0f;
  RandomPos();
}

void ManagerRewardView::RandomPos() {
  // One of the showcase's stroll points; without any the manager keeps standing.
  eng::Node* p = BattleMgr::Instance().GetRandomPos();
  if (!p) return;
  const glm::vec3 at = p->position();
  WalkAndTurn(eng::Navigation::ProjectOnto({at.x, 0.1f, at.z}, kGroundArea, kFacilitySnap), WorkerState::Idle);
}

void ManagerRewardView::Hire() {
  eng::log::Info("manager hired");
  body_.ShowMark(false);
  body_.StopWalking();
  walkAction = nullptr;
  curTime = 0.0f;
  SetState(WorkerState::Idle, WorkerAnimState::Hire);
}

void ManagerRewardView::Recycle() {
  if (!rewardInfo || rewardInfo->state != ADRewardState::Ready) return;
  body_.ShowMark(false);
  eng::log::Info("manager walks off");
  WalkAndTurn(WorkerMgr::rewardSpawnPos, WorkerState::None, Arrival::Leave);
}

void ManagerRewardView::OnClickEvent() {
  if (!rewardInfo || rewardInfo->state != ADRewardState::Show || State() != WorkerState::Idle) return;
  // The ads window opens on the offer when nothing else is in the way.
  if (IOffers* offers = Ports().offers) offers->OfferFromScene(ADRewardType::Manager);
}

}  // namespace cw
