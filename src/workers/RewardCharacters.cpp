/*
 * Turns the reward messages into calls on the matching character: an offer makes or reuses it and
 * sets it up, use hires it, hide sends it off. No character is stored here; lookups go through
 * WorkerMgr, so a use or hide for a type without a character does nothing.
 */
#include "workers/RewardCharacters.hpp"

#include "core/ADRewardType.hpp"
#include "workers/ManagerRewardView.hpp"
#include "workers/WorkerRewardView.hpp"
#include "workers/WorkerMgr.hpp"

namespace cw {

// The cast gives null both for an empty slot and for an object of another class, so callers test
// the result.
WorkerRewardView* RewardCharacters::Worker() const { return dynamic_cast<WorkerRewardView*>(WorkerMgr::Instance().RewardWorker()); }
ManagerRewardView* RewardCharacters::Manager() const { return dynamic_cast<ManagerRewardView*>(WorkerMgr::Instance().RewardManager()); }

RewardCharacterView* RewardCharacters::Character(ADRewardType type) const {
  switch (type) {
    case ADRewardType::CarWorker: return Worker();
    case ADRewardType::Manager: return Manager();
    default: return nullptr;
  }
}

void RewardCharacters::Update() {
  if (WorkerRewardView* worker = Worker()) worker->WatchDeliveries();
}

void RewardCharacters::InitMsg() {
  Send::RegisterMsg(SendType::ADRewardShow, BroadcastCallBack::Of<&RewardCharacters::OnRewardShow>(this));
  Send::RegisterMsg(SendType::AdRewardUse, BroadcastCallBack::Of<&RewardCharacters::OnRewardUse>(this));
  Send::RegisterMsg(SendType::AdRewardHide, BroadcastCallBack::Of<&RewardCharacters::OnRewardHide>(this));
}

// Mirrors InitMsg: a handler added there needs its counterpart here with the same message, method
// and object.
void RewardCharacters::ClearMsg() {
  Send::UnregisterMsg(SendType::ADRewardShow, BroadcastCallBack::Of<&RewardCharacters::OnRewardShow>(this));
  Send::UnregisterMsg(SendType::AdRewardUse, BroadcastCallBack::Of<&RewardCharacters::OnRewardUse>(this));
  Send::UnregisterMsg(SendType::AdRewardHide, BroadcastCallBack::Of<&RewardCharacters::OnRewardHide>(this));
}

// objs[0] is the reward type, objs[1] whether it is offered. A granted reward returns before a
// character is made, so without an earlier offer OnRewardUse finds null.
void RewardCharacters::OnRewardShow(Payload objs) {
  if (!objs[1].AsBool()) return;  // granted, not offered
  WorkerMgr& workers = WorkerMgr::Instance();
  switch (objs[0].AsEnum<ADRewardType>()) {
    case ADRewardType::CarWorker:
      if (WorkerRewardView* w = workers.MakeRewardWorker<WorkerRewardView>()) {
        w->SetData(false);
        w->ShowRewardWorker();
      }
      break;
    case ADRewardType::Manager:
      if (ManagerRewardView* m = workers.MakeRewardManager<ManagerRewardView>()) m->SetData(false);
      break;
    default: break;
  }
}

void RewardCharacters::OnRewardUse(Payload objs) {
  if (RewardCharacterView* c = Character(objs[0].AsEnum<ADRewardType>())) c->Hire();
}

void RewardCharacters::OnRewardHide(Payload objs) {
  if (RewardCharacterView* c = Character(objs[0].AsEnum<ADRewardType>())) c->Recycle();
}

}  // namespace cw
