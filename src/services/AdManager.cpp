/*
 * Decides when advertisements may show, counts them in the local save and pays rewards. A rewarded
 * request stores its callbacks, hands the show to SDKBundle and waits for its notices: earned
 * counts it and starts the delayed payment, failed drops the payment. An interstitial needs both
 * the interval and the new-game wait to have run out; Update advances both with frame time. A
 * shown interstitial or a paid reward starts the interval again.
 */
#include "services/AdManager.hpp"

#include <algorithm>

#include "core/CoDelegator.hpp"
#include "core/LocalSave.hpp"
#include "core/PlayerTip.hpp"
#include "platform/time/Time.hpp"
#include "services/SDKBundle.hpp"

namespace cw {
void AdManager::Awake() {
  if (!KeepIfFirst()) return;
  GetNode().MarkDontDestroyOnLoad();
  RewardAdCount = LocalSave::GetInt(kRewardCountKey, 0);
  InterstitialAdCount = LocalSave::GetInt(kInterstitialCountKey, 0);
  // Starting at the full interval lets the zero step below pass its test at once: with an interval
  // of 90, 90 >= 90 sets the flag.
  curInterTime = SDKBundle::InterstitialInterval();  // the first request after start may show one
  // ...unless the game is new: its first minutes are for learning to play, not for advertisements.
  newGameInterWait = InterstitialAdCount == 0 ? SDKBundle::NewGameInterstitialDelay() : 0.0f;
  AdvanceInterPacing(0.0f);  // created by that very request: it must not wait for a frame
}

void AdManager::Update() {
  const float dt = eng::Time::deltaTime;
  interLogEvent.Tick(dt);
  rewardLogEvent.Tick(dt);
  if (newGameInterWait > 0.0f) newGameInterWait = std::max(0.0f, newGameInterWait - dt);
  AdvanceInterPacing(dt);
}

// Once ready, the timer rests at 0 until a show or a paid reward clears the flag, so a long wait
// never saves up a second interstitial.
void AdManager::AdvanceInterPacing(float dt) {
  if (!isReadyInterTime) {
    curInterTime += dt;
    if (curInterTime >= SDKBundle::InterstitialInterval()) {
      isReadyInterTime = true;
      curInterTime = 0.0f;
    }
  }
}

void AdManager::TrackAdEvent(std::string_view name, std::string_view suffix) {
  eventText_.assign("ad_");
  eventText_.append(name);
  eventText_.append(suffix);
  SDKBundle::TrackDesignEvent(eventText_);
}

Routine AdManager::PayAfterDelay(std::function<void()> done) {
  co_await WaitSeconds(kDelayRewardTime);
  // Lowered before done runs, so IsPayingReward() no longer counts this reward inside the
  // callback.
  --payingRewards_;
  if (done) done();
  // No interstitial straight after a rewarded advertisement.
  isReadyInterTime = false;
  curInterTime = 0.0f;
}

void AdManager::ShowRewardAD(std::string_view adName, std::function<void()> done, std::function<void()> failed) {
  TrackAdEvent(adName, "_Reward_BtnClick");
  if (!SDKBundle::IsRewardedReady(adName)) {
    if (rewardLogEvent.Ready()) {
      rewardLogEvent.Fire();
      SDKBundle::TrackDesignEvent("ad_Total_Reward_Not_Load");
      TrackAdEvent(adName, "_Reward_Not_Load");
    }
    // Outside the throttle: each refused request gets the tip, while the shortage events are held
    // to one round per 5 seconds.
    ShowPlayerTip("tip.ad_not_ready");
    return;
  }
  AdName.assign(adName);
  rewardDoneCallBack = std::move(done);
  rewardFailedCallBack = std::move(failed);
  TrackAdEvent(AdName, "_Reward_Showed");
  SDKBundle::ShowRewarded(AdName, [this] { OnRewardEarned(); }, [this] { OnRewardFailed(); }, [this] { OnRewardClosed(); });
  IsPlayingAD = true;
}

void AdManager::OnRewardEarned() {
  ++RewardAdCount;
  LocalSave::SetInt(kRewardCountKey, RewardAdCount);
  CountMilestone("Reward", RewardAdCount);
  TrackAdEvent(AdName, "_Reward_Done");
  // Cleared only after the event above, which builds its text from it.
  AdName.clear();
  // The callback is taken now, so a new advertisement started within the delay cannot swap it.
  ++payingRewards_;
  CoDelegator::Coroutine(PayAfterDelay(std::exchange(rewardDoneCallBack, nullptr)));
}

void AdManager::OnRewardFailed() {
  TrackAdEvent(AdName, "_Reward_FailedShow");
  if (auto failed = std::exchange(rewardFailedCallBack, nullptr)) failed();
  rewardDoneCallBack = nullptr;  // a failed show never pays
}

void AdManager::ShowInterstitialAD() {
  if (!isReadyInterTime || newGameInterWait > 0.0f) return;
  if (!SDKBundle::IsInterstitialReady()) {
    if (interLogEvent.Ready()) {
      interLogEvent.Fire();
      SDKBundle::TrackDesignEvent("ad_Total_Interstitial_Not_Load");
    }
    return;
  }
  SDKBundle::ShowInterstitial([this] { OnInterstitialClosed(); });
  ++InterstitialAdCount;
  LocalSave::SetInt(kInterstitialCountKey, InterstitialAdCount);
  CountMilestone("Interstitial", InterstitialAdCount);
  isReadyInterTime = false;
  curInterTime = 0.0f;
  IsPlayingAD = true;
}

void AdManager::OnInterstitialClosed() {
  // Restarted here as well as at the show, because Update goes on adding frame time while the
  // advertisement plays; the interval thus runs from the close.
  curInterTime = 0.0f;
  isReadyInterTime = false;
  IsPlayingAD = false;
}

void AdManager::CountMilestone(std::string_view kind, int count) {
  // Exact matches only: a rewarded count of 5 sends "ad_Reward_Count_5", while 6 or 21 sends
  // nothing.
  if (std::find(adCountList.begin(), adCountList.end(), count) == adCountList.end()) return;
  SDKBundle::TrackSocialEvent("ad_" + std::string(kind) + "_Count_" + std::to_string(count));
}

}  // namespace cw
