#include "services/SDKBundle.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/CoDelegator.hpp"
#include "core/GamePorts.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/compat/FormatDouble.hpp"
#include "platform/log/Log.hpp"
#include "platform/time/Time.hpp"

namespace cw {
namespace {

struct BundleState {
  AnalyticsSink sink = AnalyticsSink::Memory;
  std::filesystem::path dataDir;
  std::vector<AnalyticsEvent> events;
  std::vector<std::string> spareNames;  // storage for the ring's names not yet used
  bool playing = false;  // one advertisement at a time
  bool writeFailed = false;  // the analytics file refused a write (told once per sink)
  std::FILE* file = nullptr;  // analytics.jsonl, kept open between events
  long fileBytes = 0;         // its size while open
  std::string line;           // the event being written, kept so its storage is reused
  std::string placement;      // of the rewarded advertisement playing
  std::map<std::string, double, std::less<>> lastEarned;  // placement -> wall clock of its last earned reward
  void CloseFile() {
    if (file) std::fclose(file);
    file = nullptr;
  }
};

// JSON text for `text`: quotes, backslashes and control characters escaped.
void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += esc;
    } else {
      out += c;
    }
  }
  out += '"';
}

// A JSON number that reads back as the same double, and as a floating-point one (5.0, not 5).
void AppendJsonDouble(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char buf[32];
  const std::string_view text = eng::compat::FormatShortest(v, buf);
  out += text;
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

BundleState& State() {
  static BundleState s;
  return s;
}

Routine PlayRewarded(float seconds, bool fail, std::function<void()> earned, std::function<void()> failed,
                     std::function<void()> closed) {
  co_await WaitSeconds(seconds);
  BundleState& s = State();
  s.playing = false;
  if (IStandInAdScreen* screen = Ports().adScreen) screen->EndAd();
  if (fail) {
    if (failed) failed();
  } else {
    // The pace runs from the reward, as a network counts it: a failed show does not use it up.
    s.lastEarned[s.placement] = eng::WallClock::NowSeconds();
    if (earned) earned();
  }
  if (closed) closed();
}

Routine PlayInterstitial(float seconds, std::function<void()> closed) {
  co_await WaitSeconds(seconds);
  State().playing = false;
  if (IStandInAdScreen* screen = Ports().adScreen) screen->EndAd();
  if (closed) closed();
}

}  // namespace

void AdSettings::Reset() {
  available = true;
  rewardedSeconds = 2.0f;
  interstitialSeconds = 1.0f;
  interstitialInterval = kDefaultInterstitialInterval;
  newGameInterstitialDelay = 0.0f;
  failNextShow = false;
  rewardedPacing.clear();
}

bool AdSettings::Load(std::string_view json, std::string* error) {
  const auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
  float interval = interstitialInterval;
  if (const auto it = doc.find("interstitial_interval_s"); it != doc.end()) {
    if (!it->is_number() || !(it->get<double>() > 0.0)) return fail("interstitial_interval_s must be a number above 0");
    interval = it->get<float>();
  }
  float newGameDelay = newGameInterstitialDelay;
  if (const auto it = doc.find("new_game_interstitial_delay_s"); it != doc.end()) {
    if (!it->is_number() || !(it->get<double>() >= 0.0) || !std::isfinite(it->get<double>()))
      return fail("new_game_interstitial_delay_s must be a number of seconds >= 0");
    newGameDelay = it->get<float>();
  }
  std::map<std::string, double, std::less<>> pacing = rewardedPacing;
  if (const auto it = doc.find("rewarded_pacing_s"); it != doc.end()) {
    if (!it->is_object()) return fail("rewarded_pacing_s must be an object of placement: seconds");
    for (const auto& [placement, seconds] : it->items()) {
      if (!seconds.is_number() || !(seconds.get<double>() >= 0.0) || !std::isfinite(seconds.get<double>()))
        return fail("rewarded_pacing_s." + placement + " must be a number of seconds >= 0");
      pacing[placement] = seconds.get<double>();
    }
  }
  interstitialInterval = interval;
  newGameInterstitialDelay = newGameDelay;
  rewardedPacing = std::move(pacing);
  return true;
}

void AdSettings::LoadShipped() {
  const std::optional<std::string> text = eng::AssetRoot::ReadText(kSettingsAsset, {".json"});
  if (!text) {
    eng::log::Warning("ads: no " + std::string(kSettingsAsset) + ".json; the stand-in bundle keeps its defaults (no pacing)");
    return;
  }
  std::string error;
  if (!Load(*text, &error)) eng::log::Error("ads: " + std::string(kSettingsAsset) + ".json: " + error + "; defaults kept");
}


void SDKBundle::SetAnalyticsSink(AnalyticsSink sink, std::filesystem::path dataDir) {
  if (sink == AnalyticsSink::File && dataDir.empty()) sink = AnalyticsSink::Memory;
  State().CloseFile();
  State().sink = sink;
  State().writeFailed = false;
  State().dataDir = sink == AnalyticsSink::File ? std::move(dataDir) : std::filesystem::path();
}

void SDKBundle::Record(std::string_view kind, std::string_view name) {
  BundleState& s = State();
  if (s.sink == AnalyticsSink::None) return;
  const double gameTime = eng::Time::time;
  const double wallTime = eng::WallClock::NowSeconds();
  if (s.sink == AnalyticsSink::File) {
    // One JSON object per line, keys in name order.
    s.line.assign("{\"gameTime\":");
    AppendJsonDouble(s.line, gameTime);
    s.line += ",\"kind\":";
    AppendJsonString(s.line, kind);
    s.line += ",\"name\":";
    AppendJsonString(s.line, name);
    s.line += ",\"wallTime\":";
    AppendJsonDouble(s.line, wallTime);
    s.line += "}\n";
    // Paths are built only when the file is opened or rotated: an event allocates nothing.
    auto open = [&s] {
      s.file = std::fopen((s.dataDir / "analytics.jsonl").string().c_str(), "ab");
      s.fileBytes = s.file && std::fseek(s.file, 0, SEEK_END) == 0 ? std::ftell(s.file) : 0;
    };
    if (!s.file) open();
    if (s.file && s.fileBytes > 0 && s.fileBytes + static_cast<long>(s.line.size()) > SDKBundle::kAnalyticsFileMaxBytes) {
      // Rotated, so a long-lived install does not fill the phone: one older file is kept.
      s.CloseFile();
      std::error_code ec;
      std::filesystem::rename(s.dataDir / "analytics.jsonl", s.dataDir / "analytics.jsonl.1", ec);
      if (ec) eng::log::Warning("analytics: cannot rotate " + (s.dataDir / "analytics.jsonl").string() + ": " + ec.message());
      open();
    }
    const bool written = s.file && std::fwrite(s.line.data(), 1, s.line.size(), s.file) == s.line.size() && std::fflush(s.file) == 0;
    if (written) s.fileBytes += static_cast<long>(s.line.size());
    if (!written) s.CloseFile();  // the next event opens it again
    // A full disk fails every event: say so once, not once per event.
    if (!written && !s.writeFailed) {
      s.writeFailed = true;
      eng::log::Warning("analytics: cannot append to " + (s.dataDir / "analytics.jsonl").string() + "; events are dropped");
    }
  }
  // Only the most recent events are kept in memory; the file has them all. Once the ring is full
  // the oldest record is rewritten in place, so its texts keep their storage.
  constexpr std::size_t kNameReserve = 48;  // characters: longer than every advertisement event name
  if (s.events.size() < kRecentEvents) {
    if (s.events.empty()) {
      // The whole ring's names at once, on the first event: a later event takes one, so filling
      // the ring during play allocates nothing.
      s.events.reserve(kRecentEvents);
      s.spareNames.resize(kRecentEvents);
      for (std::string& n : s.spareNames) n.reserve(kNameReserve);
    }
    AnalyticsEvent& added = s.events.emplace_back();
    if (!s.spareNames.empty()) {
      added.name = std::move(s.spareNames.back());
      s.spareNames.pop_back();
    }
  } else {
    std::rotate(s.events.begin(), s.events.begin() + 1, s.events.end());
  }
  AnalyticsEvent& e = s.events.back();
  e.kind.assign(kind);
  e.name.assign(name);
  e.gameTime = gameTime;
  e.wallTime = wallTime;
}

void SDKBundle::TrackDesignEvent(std::string_view name) { Record("design", name); }
void SDKBundle::TrackSocialEvent(std::string_view name) { Record("social", name); }

void SDKBundle::TooManyValues() {
  eng::log::Write(eng::log::Level::Error, "More than  4 events count, please use other methods!", "Event Error");
}

std::string& SDKBundle::EventIdText() {
  static std::string text;
  return text;
}

void SDKBundle::TrackCustomEvent(std::string_view eventName, std::span<const std::string> values) {
  if (values.size() > 4) TooManyValues();
  std::string& id = EventIdText();
  id.assign(eventName);
  for (const std::string& v : values) (id += ':') += v;
  TrackDesignEvent(id);
}

double SDKBundle::RewardedPacingLeft(std::string_view placement) {
  const auto pace = AdSettings::rewardedPacing.find(placement);
  if (pace == AdSettings::rewardedPacing.end()) return 0.0;
  const BundleState& s = State();
  const auto last = s.lastEarned.find(placement);
  if (last == s.lastEarned.end()) return 0.0;
  // A clock set back makes the wait no longer than one pace.
  const double left = last->second + pace->second - eng::WallClock::NowSeconds();
  return std::clamp(left, 0.0, pace->second);
}

bool SDKBundle::IsRewardedReady(std::string_view placement) {
  return AdSettings::available && !State().playing && RewardedPacingLeft(placement) <= 0.0;
}
bool SDKBundle::IsInterstitialReady() { return AdSettings::available && !State().playing; }

void SDKBundle::ShowRewarded(std::string_view placement, std::function<void()> earned, std::function<void()> failed,
                             std::function<void()> closed) {
  State().playing = true;
  State().placement.assign(placement);
  const bool fail = std::exchange(AdSettings::failNextShow, false);
  if (IStandInAdScreen* screen = Ports().adScreen) screen->BeginAd(StandInAdKind::Rewarded, AdSettings::rewardedSeconds);
  CoDelegator::Coroutine(PlayRewarded(AdSettings::rewardedSeconds, fail, std::move(earned), std::move(failed), std::move(closed)),
                         "StandInRewardedAd");
}

void SDKBundle::ShowInterstitial(std::function<void()> closed) {
  State().playing = true;
  if (IStandInAdScreen* screen = Ports().adScreen) screen->BeginAd(StandInAdKind::Interstitial, AdSettings::interstitialSeconds);
  CoDelegator::Coroutine(PlayInterstitial(AdSettings::interstitialSeconds, std::move(closed)), "StandInInterstitialAd");
}

const std::vector<AnalyticsEvent>& SDKBundle::RecentEvents() { return State().events; }

void SDKBundle::Reset() {
  BundleState& s = State();
  s.CloseFile();
  s.sink = AnalyticsSink::Memory;
  s.events.clear();
  s.spareNames.clear();
  s.playing = false;
  s.placement.clear();
  s.lastEarned.clear();
  s.dataDir.clear();
  AdSettings::Reset();
}

}  // namespace cw
