#pragma once
// Owns the timers of the three timed ad rewards (manager, extra worker, resource package) and
// ticks them every frame. The other reward kinds have no timer: the ads window grants them at once.
//
// The timers sit below the workers and the windows they pace: whether the extra worker is still in
// the scene and whether the ads window shows an offer are asked through the game ports
// (extraWorker, offers); without them the worker counts as gone and no offer as on screen. The
// workers ask the timers whether the manager reward runs (their walking speed).
#include <functional>
#include <memory>
#include <vector>

#include "core/Send.hpp"
#include "core/Singleton.hpp"
#include "rewards/ADRewardInfo.hpp"

namespace cw {

class ADRewardMgr : public Singleton<ADRewardMgr> {
 public:
  static constexpr int kOfferAfter = 60;     // seconds in Ready before each offer
  static constexpr int kOfferLifetime = 300;  // seconds an offer stays up
  static constexpr int kBoostRunTime = 120;   // seconds the manager and the extra worker run
  static constexpr int kDebugResources = 100;  // units the debug message adds to each point

  /// Start-up (after the car manager, before the view and worker managers): the three timers
  /// (Manager, CarWorker, Resources, in that order) and the debug handlers.
  void Init();
  /// Every frame after the facility view manager: each timer's tick, in Init order.
  void Update();
  void Update(float deltaTime);

  /// The timer of `type`, or null for a reward without one.
  ADRewardInfo* GetInfo(ADRewardType type) const;
  bool IsRewardInUse(ADRewardType type) const;
  /// Every worker walks twice as fast while this is true.
  bool IsManagerInUse() const { return IsRewardInUse(ADRewardType::Manager); }
  /// The timers in Init order.
  const std::vector<std::unique_ptr<ADRewardInfo>>& infoDic() const { return infoDic_; }

  void InitMsg();
  void ClearMsg();
  void Clear() { ClearMsg(); }

  /// True when the extra worker is not in the scene (its next offer may be counted).
  bool IsRewardWorkerHide() const;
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
