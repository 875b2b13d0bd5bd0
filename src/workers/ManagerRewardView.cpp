/*
 * Takes the manager character through its offer, its hired time and its walk off, on top of the
 * shared agent's state machine. A walk starts in WalkAndTurn, which stores an arrival action that
 * the agent runs before it enters the next state. The reward timer's state, read through RewardIs,
 * picks the standing animation and decides whether the idle timer may start another stroll.
 */
#include "workers/ManagerRewardView.hpp"

#include "platform/nav/Navigation.hpp"
#include "platform/scene/Node.hpp"
#include "platform/time/Time.hpp"
#include "views/car/BattleMgr.hpp"
#include "workers/WorkerMgr.hpp"

namespace cw {

ManagerRewardView::ManagerRewardView(eng::Node* itemGO, const glm::vec3& pos, int index)
    : RewardCharacterView(itemGO, pos, index, ADRewardType::Manager, "manager", kEffectPath, true) {
  body_.SetPosition(pos);
}

void ManagerRewardView::SetData(bool /*isOnlyBuildCar*/) {
  curTime = 0.0f;
  // Placed without stopping: the agent may still be enabled from the walk off.
  StandAt(oriPos);
  RefreshMoveSpeed();
  body_.SetActive(true);
  body_.ShowMark(RewardIs(ADRewardState::Show));
  Log("walks in");
  WalkAndTurn(showPos, WorkerState::Idle);
}

void ManagerRewardView::WalkAndTurn(const glm::vec3& pos, WorkerState next, Arrival arrival) {
  // Two words: the walk's end action is kept inside the std::function.
  walkAction = [this, arrival] {
    body_.TurnTo(originAngle, kTurnSeconds);
    if (arrival == Arrival::Leave) LeaveOnArrival();
  };
  WalkTo(pos, next);
}

WorkerAnimState ManagerRewardView::AnimFor(WorkerState s) const {
  if (s == WorkerState::Walk || s == WorkerState::None) return WorkerAgent::AnimFor(s);
  return RewardIs(ADRewardState::InUse) ? WorkerAnimState::Talk : WorkerAnimState::Idle;
}

// Replaces the base version, which asks for errands, so standing here leads to a stroll instead.
// Time counts just while the reward runs.
void ManagerRewardView::UpdateIdle() {
  if (!RewardIs(ADRewardState::InUse)) return;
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
  RewardCharacterView::Hire();
  body_.StopWalking();
  walkAction = nullptr;
  curTime = 0.0f;
  // The animation is named because AnimFor would answer Talk or Idle. It stays until the next
  // state change, normally the first stroll after 3 seconds.
  SetState(WorkerState::Idle, WorkerAnimState::Hire);
}

void ManagerRewardView::Recycle() {
  if (!RewardIs(ADRewardState::Ready)) return;
  body_.ShowMark(false);
  Log("walks off");
  WalkAndTurn(WorkerMgr::rewardSpawnPos, WorkerState::None, Arrival::Leave);
}

}  // namespace cw
