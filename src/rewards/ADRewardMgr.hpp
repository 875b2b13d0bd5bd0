#pragma once
// Owns the timers of the three timed ad rewards (manager, extra worker, resource package) and
// ticks them every frame. The other reward kinds have no timer: the ads window grants them at once.
//
// The timers ask the worker manager whether the extra worker is out of the scene, and tell it
// whether the manager reward runs (the workers' speed). Whether the ads window shows an offer is
// a question for the interface above, which answers it through a hook set at start-up; without
// it no offer counts as on screen.
#include <functional>
#include <memory>
#include <vector>

#include "core/Send.hpp"
#include "core/Singleton.hpp"
#include "rewards/ADRewardInfo.hpp"
#include "workers/WorkerMgr.hpp"

namespace cw {

class ADRewardMgr : public Singleton<ADRewardMgr>, public IManagerReward {
 public:
  static constexpr int kOfferAfter = 60;     // seconds in Ready before each offer
  static constexpr int kOfferLifetime = 300;  // seconds an offer stays up
  static constexpr int kBoostRunTime = 120;   // seconds the manager and the extra worker run
  static constexpr int kDebugResources = 100;  // units the debug message adds to each point

  /// Start-up (after the car manager, before the view and worker managers): the three timers
  /// (Manager, CarWorker, Resources, in that order), the debug handlers, the worker manager told
  /// where to ask about the manager reward, and the reward characters ready for the offers.
  void Init();
  /// Every frame after the facility view manager: each timer's tick, in Init order.
  void Update();
  void Update(float deltaTime);

  /// The timer of `type`, or null for a reward without one.
  ADRewardInfo* GetInfo(ADRewardType type) const;
  bool IsRewardInUse(ADRewardType type) const;
  /// Every worker walks twice as fast while this is true.
  bool IsManagerInUse() const override { return IsRewardInUse(ADRewardType::Manager); }
  /// The timers in Init order.
  const std::vector<std::unique_ptr<ADRewardInfo>>& infoDic() const { return infoDic_; }

  void InitMsg();
  void ClearMsg();
  void Clear() { ClearMsg(); }

  /// True when the extra worker is not in the scene (its next offer may be counted).
  bool IsRewardWorkerHide() const { return WorkerMgr::Instance().IsRewardWorkerHide(); }
  /// True when the ads window is open on this reward's offer (the offer must not lapse).
  bool IsOfferOnScreen(ADRewardType type) const;

 private:
  ADRewardMgr() = default;
  friend class Singleton<ADRewardMgr>;

  void AddTimeReward(ADRewardType type, int showTime, int rewardTime);
  void OnAddAdsResources(Payload objs);
  void OnCheatReady(Payload objs);
  void OnCheatHide(Payload objs);
  void OnCheatShow(Payload objs);
  /// `step` on the extra worker's timer, then the manager's.
  template <class Step>
  void ForBoosts(Step step);

  std::vector<std::unique_ptr<ADRewardInfo>> infoDic_;
};

}  // namespace cw
