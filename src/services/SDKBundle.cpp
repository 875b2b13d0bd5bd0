#include "services/SDKBundle.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

#include "core/CoDelegator.hpp"
#include "platform/log/Log.hpp"
#include "platform/time/Time.hpp"

namespace cw {
namespace {

struct BundleState {
  AnalyticsSink sink = AnalyticsSink::Memory;
  std::filesystem::path dataDir;
  std::vector<AnalyticsEvent> events;
  bool playing = false;  // one advertisement at a time
  bool writeFailed = false;  // the analytics file refused a write (told once per sink)
  IStandInAdScreen* screen = nullptr;
};

BundleState& State() {
  static BundleState s;
  return s;
}

Routine PlayRewarded(float seconds, bool fail, std::function<void()> earned, std::function<void()> failed,
                     std::function<void()> closed) {
  co_await WaitSeconds(seconds);
  State().playing = false;
  if (IStandInAdScreen* screen = State().screen) screen->EndAd();
  if (fail) {
    if (failed) failed();
  } else if (earned) {
    earned();
  }
  if (closed) closed();
}

Routine PlayInterstitial(float seconds, std::function<void()> closed) {
  co_await WaitSeconds(seconds);
  State().playing = false;
  if (IStandInAdScreen* screen = State().screen) screen->EndAd();
  if (closed) closed();
}

}  // namespace

void AdSettings::Reset() {
  available = true;
  rewardedSeconds = 2.0f;
  interstitialSeconds = 1.0f;
  interstitialInterval = 30.0f;
  failNextShow = false;
}

void SDKBundle::SetAdScreen(IStandInAdScreen* screen) { State().screen = screen; }

void SDKBundle::SetAnalyticsSink(AnalyticsSink sink, std::filesystem::path dataDir) {
  if (sink == AnalyticsSink::File && dataDir.empty()) sink = AnalyticsSink::Memory;
  State().sink = sink;
  State().writeFailed = false;
  State().dataDir = sink == AnalyticsSink::File ? std::move(dataDir) : std::filesystem::path();
}

void SDKBundle::Record(std::string_view kind, std::string_view name) {
  AnalyticsEvent e{std::string(kind), std::string(name), eng::Time::time, eng::WallClock::NowSeconds()};
  BundleState& s = State();
  if (s.sink == AnalyticsSink::None) return;
  if (s.sink == AnalyticsSink::File) {
    const nlohmann::json line = {{"kind", e.kind}, {"name", e.name}, {"gameTime", e.gameTime}, {"wallTime", e.wallTime}};
    std::ofstream out(s.dataDir / "analytics.jsonl", std::ios::app | std::ios::binary);
    if (out) out << line.dump() << '\n' << std::flush;
    // A full disk fails every event: say so once, not once per event.
    if (!out && !s.writeFailed) {
      s.writeFailed = true;
      eng::log::Warning("analytics: cannot append to " + (s.dataDir / "analytics.jsonl").string() + "; events are dropped");
    }
  }
  // Only the most recent events are kept in memory; the file has them all.
  if (s.events.size() >= SDKBundle::kRecentEvents) s.events.erase(s.events.begin());
  s.events.push_back(std::move(e));
}

void SDKBundle::TrackDesignEvent(std::string_view name) { Record("design", name); }
void SDKBundle::TrackSocialEvent(std::string_view name) { Record("social", name); }

void SDKBundle::TrackCustomEvent(std::string_view eventName, std::span<const std::string> values) {
  if (values.size() > 4) eng::log::Write(eng::log::Level::Error, "More than  4 events count, please use other methods!", "Event Error");
  std::string id(eventName);
  for (const std::string& v : values) id += ":" + v;
  TrackDesignEvent(id);
}

bool SDKBundle::IsRewardedReady() { return AdSettings::available && !State().playing; }
bool SDKBundle::IsInterstitialReady() { return AdSettings::available && !State().playing; }

void SDKBundle::ShowRewarded(std::function<void()> earned, std::function<void()> failed, std::function<void()> closed) {
  State().playing = true;
  const bool fail = std::exchange(AdSettings::failNextShow, false);
  if (IStandInAdScreen* screen = State().screen) screen->BeginAd(StandInAdKind::Rewarded, AdSettings::rewardedSeconds);
  CoDelegator::Coroutine(PlayRewarded(AdSettings::rewardedSeconds, fail, std::move(earned), std::move(failed), std::move(closed)),
                         "StandInRewardedAd");
}

void SDKBundle::ShowInterstitial(std::function<void()> closed) {
  State().playing = true;
  if (IStandInAdScreen* screen = State().screen) screen->BeginAd(StandInAdKind::Interstitial, AdSettings::interstitialSeconds);
  CoDelegator::Coroutine(PlayInterstitial(AdSettings::interstitialSeconds, std::move(closed)), "StandInInterstitialAd");
}

const std::vector<AnalyticsEvent>& SDKBundle::RecentEvents() { return State().events; }

void SDKBundle::Reset() {
  BundleState& s = State();
  s.sink = AnalyticsSink::Memory;
  s.events.clear();
  s.playing = false;
  s.dataDir.clear();
  s.screen = nullptr;
  AdSettings::Reset();
}

}  // namespace cw
