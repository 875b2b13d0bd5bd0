#pragma once
// The game's door to the publisher's service bundle: advertisements and analytics. On this
// platform a local stand-in honours the bundle's contract: advertisements "play" for a set time
// of game time, availability is a setting, and analytics events are appended as JSON lines to
// analytics.jsonl in the data directory.
#include <charconv>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>


namespace cw {

/// Settings of the stand-in bundle (command line: --ads available|unavailable).
struct AdSettings {
  static inline bool available = true;             // advertisements are loaded and can be shown
  static inline float rewardedSeconds = 2.0f;      // game seconds a rewarded advertisement plays
  static inline float interstitialSeconds = 1.0f;  // game seconds an interstitial plays
  /// Least game seconds between two interstitials, and from a rewarded advertisement's reward to
  /// the next interstitial (> 0). A delivery asks for one every few seconds, so this is the rate
  /// a player sees them at. The default is the bundle's own; the shipped settings say 300.
  static constexpr float kDefaultInterstitialInterval = 90.0f;
  static inline float interstitialInterval = kDefaultInterstitialInterval;
  /// Game seconds (>= 0) of a new game's first session before any interstitial may show; a new
  /// game is one that has never shown an interstitial. 0: none held back (the bundle's default).
  static inline float newGameInterstitialDelay = 0.0f;
  static inline bool failNextShow = false;         // the next rewarded show fails (tests)
  /// Pacing of rewarded placements: least wall-clock seconds (>= 0) from one earned reward of a
  /// placement to the next show of it. Placements not listed are never paced. Publishers cap the
  /// placements that skip play (instant completion) this way; a request inside the pace finds no
  /// advertisement ready. Filled from the shipped settings (kSettingsAsset).
  static inline std::map<std::string, double, std::less<>> rewardedPacing;
  /// The shipped settings of the stand-in bundle, an asset name (JSON): see docs/rewards.md.
  static constexpr std::string_view kSettingsAsset = "services/ads";
  /// Reads settings from JSON text: "interstitial_interval_s" (number > 0),
  /// "new_game_interstitial_delay_s" (number >= 0) and "rewarded_pacing_s" (placement name ->
  /// seconds >= 0). Keys left out keep their defaults. On
  /// malformed text nothing changes, false is returned and `error` says why.
  static bool Load(std::string_view json, std::string* error);
  /// Load() of kSettingsAsset under the asset root; a missing or malformed file is logged and
  /// leaves the defaults (no pacing).
  static void LoadShipped();
  static void Reset();
};

/// Where analytics events go. Every sink but None also keeps the most recent events in memory.
enum class AnalyticsSink {
  File,    // appended to analytics.jsonl in the data directory
  Memory,  // kept in memory only (the most recent kRecentEvents)
  None,    // dropped
};

/// One analytics event as written to analytics.jsonl.
struct AnalyticsEvent {
  std::string kind;  // "design" or "social"
  std::string name;
  double gameTime = 0.0;  // seconds of game time
  double wallTime = 0.0;  // seconds since 1970-01-01 UTC
};

class SDKBundle {
 public:
  /// Chooses the sink; File writes `dataDir`/analytics.jsonl (an empty `dataDir` means Memory).
  static void SetAnalyticsSink(AnalyticsSink sink, std::filesystem::path dataDir = {});
  /// Sends "eventName:v1:v2..." as a design event. More than 4 values logs the error
  /// "More than  4 events count, please use other methods!" under the tag "Event Error" and
  /// sends anyway.
  static void TrackCustomEvent(std::string_view eventName, std::span<const std::string> values);
  /// The same for plain values (texts, numbers), joined in a kept buffer: integers and short
  /// texts allocate nothing.
  template <class... V>
  static void TrackCustomEvent(std::string_view eventName, const V&... values) {
    if (sizeof...(V) > 4) TooManyValues();
    std::string& id = EventIdText();
    id.assign(eventName);
    ((id += ':', AppendText(id, values)), ...);
    TrackDesignEvent(id);
  }
  static void TrackDesignEvent(std::string_view name);
  static void TrackSocialEvent(std::string_view name);

  // --- advertisements (used by AdManager) ---------------------------------------------------
  /// A rewarded advertisement for `placement` can be shown now: advertisements are available,
  /// none is playing and the placement's pacing has run out.
  static bool IsRewardedReady(std::string_view placement);
  /// Wall-clock seconds until `placement` is out of its pacing (0 when it is not paced now).
  static double RewardedPacingLeft(std::string_view placement);
  static bool IsInterstitialReady();
  static float InterstitialInterval() { return AdSettings::interstitialInterval; }
  static float NewGameInterstitialDelay() { return AdSettings::newGameInterstitialDelay; }
  /// Plays a rewarded advertisement for `placement`; exactly one of earned / failed, then closed
  /// (after a failed show, closed follows at once). Notices arrive on the main thread from the
  /// routine runner. An earned reward starts the placement's pacing.
  static void ShowRewarded(std::string_view placement, std::function<void()> earned, std::function<void()> failed,
                           std::function<void()> closed);
  static void ShowInterstitial(std::function<void()> closed);

  /// analytics.jsonl grows to at most this many bytes; the event that would pass it first moves
  /// the file to analytics.jsonl.1 (replacing the one before) and starts a new one. At most twice
  /// this much of the data folder holds analytics.
  static constexpr long kAnalyticsFileMaxBytes = 4L << 20;
  /// Events kept in memory: the most recent ones, at most this many.
  static constexpr std::size_t kRecentEvents = 256;
  /// The most recent events sent since the last reset, oldest first.
  static const std::vector<AnalyticsEvent>& RecentEvents();
  /// Back to a fresh process: Memory sink, no events, no advertisement playing, default settings.
  static void Reset();

 private:
  static void AppendText(std::string& out, std::string_view v) { out.append(v); }
  template <class N>
    requires(!std::is_convertible_v<const N&, std::string_view>)
  static void AppendText(std::string& out, const N& v) {
    if constexpr (std::is_integral_v<N>) {
      char digits[24];
      out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
    } else {
      out += std::to_string(v);
    }
  }
  static std::string& EventIdText();
  static void TooManyValues();
  static void Record(std::string_view kind, std::string_view name);
};

}  // namespace cw
