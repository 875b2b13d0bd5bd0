#pragma once
// Brings the reward characters into the scene and out again on the reward timers' messages: the
// worker manager makes the extra worker and the manager on their first offer (from the object
// pool), owns them and drives them every frame; later offers reuse them.
#include "core/ADRewardType.hpp"
#include "core/Send.hpp"
#include "core/Singleton.hpp"

namespace cw {

class RewardCharacterView;
class WorkerRewardView;
class ManagerRewardView;

class RewardCharacters : public Singleton<RewardCharacters> {
 public:
  /// Start-up, right after the reward timers: registers the handlers.
  void Init() { InitMsg(); }
  /// Every frame, right after the reward timers' tick: the extra worker counts its landed
  /// deliveries.
  void Update();
  void InitMsg();
  void ClearMsg();

  WorkerRewardView* Worker() const;
  ManagerRewardView* Manager() const;
  /// The character that `type` brings in (null: none, or not made yet).
  RewardCharacterView* Character(ADRewardType type) const;

 private:
  void OnRewardShow(Payload objs);
  void OnRewardUse(Payload objs);
  void OnRewardHide(Payload objs);
};

}  // namespace cw
