#pragma once
// The extra worker of the CarWorker reward: walks in from the reward spawn point when the reward is
// offered and waits at its show position with a speech bubble; a tap on it or its bubble opens
// the ads window. Once hired it works like any worker; when the reward ends it finishes what it
// carries and walks off. Template "worker2" in pool group "Worker": a worker's contract plus the
// child "speak" and colliders for taps (round the body, and on the bubble while it shows).

#include "workers/RewardCharacterView.hpp"

namespace cw {

class WorkerRewardView : public RewardCharacterView {
 public:
  static constexpr const char* kTemplate = "worker2";
  static constexpr const char* kSpeakPath = "speak";

  /// `itemGO` may be null (template missing): the worker then works without a body.
  WorkerRewardView(eng::Node* itemGO, const glm::vec3& pos, int index);

  /// At the spawn point, idle, with the bubble shown.
  void SetData(bool isOnlyBuildCar) override;
  /// Leaves: at once when idle and the reward is over; after the current delivery when busy.
  void Recycle() override;
  /// Walks to the show position to be offered.
  void ShowRewardWorker();
  /// Per frame: counts the deliveries that have landed (logged when it walks off).
  void WatchDeliveries();

  /// The walk off has begun.
  bool isRecycle = false;
  /// Leave the site after the current delivery.
  bool ReadyRecycle = false;

 protected:
  void UpdateIdle() override;
  /// The hired worker's deliveries never ask for an interstitial.
  bool AsksForInterstitial() const override { return false; }
  bool LeavesAfterErrand() const override { return ReadyRecycle; }

 private:
  int deliveries_ = 0;  // landed since it last walked in, for the log
  bool landing_ = false;
};

}  // namespace cw
