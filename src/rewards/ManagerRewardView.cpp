/*
 * Shows the manager as a figure that follows the Manager reward timer: SetData walks it in, a
 * click during the offer asks for the ads window, a running reward makes it talk and stroll, and
 * Recycle walks it off. The view reads the timer but does not change it. Its walks go through
 * WalkAndTurn, whose walkAction decides what happens on arrival.
 */
#include "rewards/ManagerRewardView.hpp"

#include "platform/fx/ParticleSystem.hpp"
#include "core/GamePorts.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/NavAgent.hpp"
#include "platform/nav/Navigation.hpp"
#include "platform/scene/Node.hpp"
#include "platform/time/Time.hpp"
#include "rewards/ADRewardMgr.hpp"
#include "views/car/BattleMgr.hpp"
#include "views/common/Proxies.hpp"
#include "views/common/ViewNodes.hpp"
#include "workers/WorkerMgr.hpp"

namespace cw {

ManagerRewardView::ManagerRewardView(eng::Node* itemGO, const glm::vec3& pos, int index) : WorkerView(itemGO, pos, index) {
  if (Trans) Trans->SetPosition(pos);
  // The timers must exist by now: the pointer is fetched only here, and with null the strolls,
  // clicks and the walk-off do nothing.
  rewardInfo = ADRewardMgr::Instance().GetInfo(ADRewardType::Manager);
  if (ItemGO) {
    clickProxy = &ItemGO->GetOrAddComponent<ClickProxy>();
    clickProxy->ClickEvent = [this] { OnClickEvent(); };
  }
  lightEffect = FindViewNode(ItemGO, kEffectPath);
}

void ManagerRewardView::ShowLight(bool show) {
  SetNodeActive(lightEffect, show);
  if (!show || !lightEffect) return;
  sparkles_.clear();  // kept storage: a second offer finds it sized
  lightEffect->GetComponentsInChildren(sparkles_);
  for (eng::ParticleSystem* sparkle : sparkles_) sparkle->Play();
}

void ManagerRewardView::SetData(bool /*isOnlyBuildCar*/) {
  State = WorkerState::Idle;
  animState = WorkerAnimState::Idle;
  curTime = 0.0f;
  if (Trans) {
    Trans->SetPosition(oriPos);
    Trans->SetLocalEulerAngles(originAngle);
  }
  // The agent is moved along with the node, so that the walk in starts from oriPos.
  if (agent) agent->Warp(oriPos);
  RefreshMoveSpeed();
  ReadyRecycle = false;
  SetNodeActive(ItemGO, true);
  ShowLight(rewardInfo && rewardInfo->state == ADRewardState::Show);
  eng::log::Info("manager walks in");
  WalkAndTurn(showPos, WorkerState::Idle);
}

// The reward state is read on arrival, not at departure, so a change during the walk decides the
// pose. Arrival::Leave clears the data and returns before a standing pose is set.
void ManagerRewardView::WalkAndTurn(const glm::vec3& pos, WorkerState next, Arrival arrival) {
  // Two words: the walk's end action is kept inside the std::function.
  walkAction = [this, arrival] {
    if (Trans) lookTW = eng::Tweens::LocalRotation(*Trans, originAngle, kTurnSeconds);
    if (arrival == Arrival::Leave) {
      eng::log::Info("manager left the site");
      ClearData();
      return;
    }
    // Standing: talking to the crew while the reward runs.
    SetAnimState(rewardInfo && rewardInfo->state == ADRewardState::InUse ? WorkerAnimState::Talk : WorkerAnimState::Idle);
  };
  WalkTo(pos, next);
}

void ManagerRewardView::UpdateIdle() {
  if (!rewardInfo || rewardInfo->state != ADRewardState::InUse) return;
  curTime += eng::Time::deltaTime;
  if (curTime < randomTime) return;
  // The count starts over even when no stroll point is found, so the next try comes a full
  // randomTime later.
  curTime = 0.0f;
  RandomPos();
}

void ManagerRewardView::RandomPos() {
  // One of the showcase's stroll points; without any the manager keeps standing.
  eng::Node* p = BattleMgr::Instance().GetRandomPos();
  if (!p) return;
  const glm::vec3 at = p->position();
  // Only x and z of the stroll point are used; its height is replaced by 0.1 before the projection
  // onto the ground area.
  WalkAndTurn(eng::Navigation::ProjectOnto({at.x, 0.1f, at.z}, kGroundArea, kFacilitySnap), WorkerState::Idle);
}

void ManagerRewardView::Hire() {
  eng::log::Info("manager hired");
  ShowLight(false);
  SetAnimState(WorkerAnimState::Hire);
  if (agent && agent->enabled()) {
    agent->SetStopped(true);
    agent->SetEnabled(false);
  }
  // Without its end action an interrupted walk cannot replace the Hire pose with Talk or Idle.
  walkAction = nullptr;
  curTime = 0.0f;
  State = WorkerState::Idle;
}

void ManagerRewardView::Recycle() {
  // Ready means the offer lapsed or the run ended; a call during Show or InUse changes nothing.
  if (!rewardInfo || rewardInfo->state != ADRewardState::Ready) return;
  ShowLight(false);
  eng::log::Info("manager walks off");
  WalkAndTurn(WorkerMgr::rewardSpawnPos, WorkerState::None, Arrival::Leave);
}

void ManagerRewardView::OnClickEvent() {
  if (!rewardInfo || rewardInfo->state != ADRewardState::Show || State != WorkerState::Idle) return;
  // The ads window opens on the offer when nothing else is in the way.
  if (IOffers* offers = Ports().offers) offers->OfferFromScene(ADRewardType::Manager);
}

}  // namespace cw
