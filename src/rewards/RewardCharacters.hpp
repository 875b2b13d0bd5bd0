#pragma once
// Brings the reward characters into the scene and out again on the reward timers' messages: the
// extra worker and the manager are created on their first offer (from the object pool) and handed
// to the worker manager, which drives them every frame; later offers reuse them.
#include "core/Send.hpp"
#include "core/Singleton.hpp"

namespace cw {

class WorkerRewardView;
class ManagerRewardView;

class RewardCharacters : public Singleton<RewardCharacters> {
 public:
  /// Start-up, after the worker manager: registers the handlers.
  void Init() { InitMsg(); }
  void InitMsg();
  void ClearMsg();

  WorkerRewardView* Worker() const;
  ManagerRewardView* Manager() const;

 private:
  void OnRewardShow(Payload objs);
  void OnRewardUse(Payload objs);
  void OnRewardHide(Payload objs);
};

}  // namespace cw
