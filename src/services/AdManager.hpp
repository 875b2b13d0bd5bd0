#pragma once
// Rewarded and interstitial advertisements for the game: pacing of interstitials, the counters
// and milestones kept on the game's behalf, and the shortage reports to analytics.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/CoDelegator.hpp"
#include "core/SingletonSceneBehavior.hpp"

namespace cw {

/// At most one firing per 5 seconds: ready while the wait is <= 0.
struct EventThrottle {
  static constexpr float kSeconds = 5.0f;
  float wait = 0.0f;
  bool Ready() const { return wait <= 0.0f; }
  void Fire() { wait += kSeconds; }
  void Tick(float dt) {
    if (wait > 0.0f) wait -= dt;
  }
};

class AdManager : public SingletonSceneBehavior<AdManager> {
 public:
  static constexpr const char* kRewardCountKey = "PLAYER_AD_COUNT";
  static constexpr const char* kInterstitialCountKey = "PLAYER_INTERSTITIAL_AD_COUNT";
  static constexpr float kDelayRewardTime = 0.1f;  // seconds between the reward notice and `done`

  float curInterTime = 0.0f;
  bool isReadyInterTime = false;
  std::string AdName;
  std::function<void()> rewardDoneCallBack;
  std::function<void()> rewardFailedCallBack;
  EventThrottle interLogEvent;
  EventThrottle rewardLogEvent;
  const std::vector<int> adCountList = {1, 5, 10, 15, 20};
  int RewardAdCount = 0;
  int InterstitialAdCount = 0;
  bool IsPlayingAD = false;
  /// Game seconds left before a new game (no interstitial ever shown) may show its first one.
  float newGameInterWait = 0.0f;

  /// `done` runs exactly once, on the main thread, only when the player earned the reward;
  /// when no advertisement is ready nothing is called and the tip "AD Is Not Ready" is shown.
  void ShowRewardAD(std::string_view adName, std::function<void()> done, std::function<void()> failed = {});
  /// A watched advertisement's reward is earned but not yet paid (the kDelayRewardTime wait).
  bool IsPayingReward() const { return payingRewards_ > 0; }
  /// Shows an interstitial when the pacing allows (the interval since the last interstitial or
  /// rewarded advertisement, and a new game's first minutes) and one is loaded; otherwise nothing.
  void ShowInterstitialAD();

  /// Creation: the saved counters, interstitial pacing ready for the first request (held back
  /// by the bundle's new-game delay while no interstitial was ever shown), and a node that
  /// survives scene changes.
  void Awake() override;
  /// Throttles and interstitial pacing advance with the frame time.
  void Update() override;

 private:
  void AdvanceInterPacing(float dt);
  void OnRewardEarned();
  void OnRewardFailed();
  void OnRewardClosed() { IsPlayingAD = false; }
  void OnInterstitialClosed();
  void CountMilestone(std::string_view kind, int count);
  /// Pays `done` kDelayRewardTime after the reward notice.
  Routine PayAfterDelay(std::function<void()> done);
  /// Tracks the design event "ad_" + AdName + suffix, built in a kept buffer (no allocation per
  /// advertisement once it has held the longest name).
  void TrackAdEvent(std::string_view name, std::string_view suffix);
  std::string eventText_;
  int payingRewards_ = 0;
};

}  // namespace cw
