#pragma once
// One timed ad reward: counts towards its offer, keeps the offer up for a while, and runs for a
// fixed wall-clock time once granted. Lives in memory only: a restart begins again in Ready.
#include <cstdint>

#include "core/ADRewardType.hpp"

namespace cw {

class ADRewardInfo {
 public:
  /// `showTime`: seconds in Ready before the offer; `rewardTime`: seconds a grant runs (0: the
  /// grant is instant); `hideTime`: longest seconds in Show (<= 0: the offer never lapses).
  ADRewardInfo(ADRewardType type, int showTime, int rewardTime, int hideTime);

  /// End of the running reward, seconds since 1970-01-01 UTC; 0 when none.
  std::int64_t ADRewardTime() const { return m_adRewardTime; }
  void SetADRewardTime(std::int64_t t) { m_adRewardTime = t; }

  /// Remaining fraction of the running reward, 0..1 (stored in `progress`). Reads the clock.
  float GetTimeProgress();
  /// `curTime` / `hideTime`, 0 when the offer never lapses.
  float GetShowProgress() const { return hideTime > 0.0f ? curTime / hideTime : 0.0f; }
  /// Ready, or InUse when a reward is still running.
  void CheckState();

  /// The per-frame tick; `dt` in seconds.
  void m_Update(float dt);
  /// Offer the reward: Show, ADRewardShow [type, true].
  void Show();
  /// The offer lapsed or the run ended: Ready, ADRewardStateChange [type, false], AdRewardHide [type].
  void Hide();
  /// Granted after a watched advertisement: InUse until now + maxRewardTime; ADRewardShow
  /// [type, false], ADRewardStateChange [type, true], AdRewardUse [type].
  void Use();

  std::int64_t m_adRewardTime = 0;
  ADRewardType adRewardType;
  int maxRewardTime = 60;      // seconds
  float curTime = 0.0f;        // seconds counted in the current state
  float showTime = 60.0f;      // seconds
  float hideTime = 300.0f;     // seconds
  float refreshTime = 1.0f;    // least counted seconds before the end of a run is tested
  float progress = 0.0f;       // 0..1
  std::int64_t curTimeStamp = 0;
  ADRewardState state = ADRewardState::Ready;
};

}  // namespace cw
