/*
 * Runs the advertisement service and the analytics behind it on stepped frames, checking what the
 * player is paid, told and counted. A test sets the static settings or saved counters, asks for an
 * advertisement, steps game time, and then reads the callbacks, the saved counts, the recent
 * events or the collected tips. The analytics tests send events straight to the bundle and read
 * them back from memory or from a temporary JSON-lines file. Settings, saves and the tip list
 * outlive a test body, so the fixture resets the world around each test and empties the tips
 * before it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "TempDir.hpp"
#include "core/LocalSave.hpp"
#include "core/PlayerTip.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/log/Log.hpp"
#include "platform/time/Time.hpp"
#include "services/AdManager.hpp"
#include "services/SDKBundle.hpp"
#include "FakePorts.hpp"

namespace cw {
namespace {

struct TipToList final : IPlayerTip {
  void ShowTip(std::string_view text) override;
};

// One list for the whole process, because the port's object and the test bodies both reach it
// through this function; SetUp has to clear it or tips from an earlier test would be counted.
std::vector<std::string>& Tips() {
  static std::vector<std::string> tips;
  return tips;
}

void TipToList::ShowTip(std::string_view text) { Tips().emplace_back(text); }

class AdManagerTest : public ::testing::Test {
 protected:
  TipToList tip;
  void SetUp() override {
    ResetWorld();
    Tips().clear();
    // Installed after ResetWorld; the pacing test, which resets again for each case, also installs
    // it again. The port gets the address of a fixture member, which still exists when TearDown
    // resets the world.
    cw::fake::ReplacePort<IPlayerTip>(&GamePorts::tip, &tip);
  }
  void TearDown() override { ResetWorld(); }
  // Steps whole frames until the sum reaches `seconds`: Run(2.0) makes 20 steps and Run(0.25)
  // makes 3, ending at 0.3 s. The 1e-6 margin keeps rounding in the sum from adding a frame, and
  // zero seconds makes no step at all.
  static void Run(double seconds, float dt = 0.1f) {
    for (double t = 0; t < seconds - 1e-6; t += dt) eng::FrameDriver::Step(dt);
  }
  static std::vector<std::string> Events() {
    std::vector<std::string> out;
    for (const auto& e : SDKBundle::RecentEvents()) out.push_back(e.kind + " " + e.name);
    return out;
  }
  // The first call after a reset may be the one that creates the service, so some tests call it
  // bare to fix the moment its clock starts.
  static AdManager& ads() { return AdManager::Instance(); }
};

TEST_F(AdManagerTest, EarnedRewardPaysOnceAfterItsDelayAndCounts) {
  // A saved count of 4 makes this reward the fifth, so both the stored total and the
  // ad_Reward_Count_5 event can be checked against a value that did not start from zero.
  LocalSave::SetInt("PLAYER_AD_COUNT", 4);
  int done = 0, failed = 0;
  ads().ShowRewardAD("Manager", [&] { ++done; }, [&] { ++failed; });
  EXPECT_TRUE(ads().IsPlayingAD);
  Run(2.0);  // the advertisement plays two seconds of game time
  EXPECT_EQ(done, 0);
  // The reward is not paid at the two-second mark itself; these further 0.3 s cover the short
  // delay before the callback, after which the play flag must be down as well.
  Run(0.3);
  EXPECT_FALSE(ads().IsPlayingAD);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(LocalSave::GetInt("PLAYER_AD_COUNT", 0), 5);
  EXPECT_EQ(Events(), (std::vector<std::string>{"design ad_Manager_Reward_BtnClick", "design ad_Manager_Reward_Showed",
                                                "social ad_Reward_Count_5", "design ad_Manager_Reward_Done"}));
  // No interstitial straight after a rewarded advertisement.
  EXPECT_FALSE(ads().isReadyInterTime);
  // The request is dropped rather than queued: the play flag stays down, and a second later the
  // reward callback has still run once.
  ads().ShowInterstitialAD();
  EXPECT_FALSE(ads().IsPlayingAD);
  Run(1.0);
  EXPECT_EQ(done, 1);
}

TEST_F(AdManagerTest, NoAdvertisementShowsTheTipAndReportsAtMostEveryFiveSeconds) {
  AdSettings::available = false;
  ads();
  int calls = 0;
  for (int i = 0; i < 3; ++i) {
    ads().ShowRewardAD("Offline", [&] { ++calls; }, [&] { ++calls; });
    Run(2.0);
  }
  // With nothing to show, neither callback runs: a shortage is not a failed show, and the tip is
  // the player's answer, once for each of the three clicks.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Tips(), (std::vector<std::string>(3, "tip.ad_not_ready")));
  // Clicks at 0 s, 2 s and 4 s: one shortage report; the next one after the 5 s throttle.
  EXPECT_EQ(Events(), (std::vector<std::string>{"design ad_Offline_Reward_BtnClick", "design ad_Total_Reward_Not_Load",
                                                "design ad_Offline_Reward_Not_Load", "design ad_Offline_Reward_BtnClick",
                                                "design ad_Offline_Reward_BtnClick"}));
  // Now at 6 s, past the 5 s throttle that began at 0 s, so the click brings both shortage reports
  // again: 5 + 3 = 8 events. An empty reward callback and a left-out failure callback are
  // accepted.
  ads().ShowRewardAD("Offline", nullptr);
  EXPECT_EQ(Events().size(), 8u);
  // Two requests in a row add one event, 8 + 1 = 9. It appears although the rewarded shortage was
  // reported at this same moment, so the two kinds are throttled separately; an interstitial
  // request also records no click.
  ads().ShowInterstitialAD();
  ads().ShowInterstitialAD();
  EXPECT_EQ(Events().back(), "design ad_Total_Interstitial_Not_Load");
  EXPECT_EQ(Events().size(), 9u);
}

TEST_F(AdManagerTest, FailedShowCallsFailedOnlyAndEndsThePlay) {
  // Applies to the next show alone; the placement pacing test relies on the show after it
  // succeeding.
  AdSettings::failNextShow = true;
  int done = 0, failed = 0;
  ads().ShowRewardAD("Schedule", [&] { ++done; }, [&] { ++failed; });
  Run(3.0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(failed, 1);
  EXPECT_FALSE(ads().IsPlayingAD);
  EXPECT_EQ(Events().back(), "design ad_Schedule_Reward_FailedShow");
  EXPECT_EQ(LocalSave::GetInt("PLAYER_AD_COUNT", 0), 0);
}

TEST_F(AdManagerTest, InterstitialsArePacedByTheInterval) {
  AdSettings::interstitialInterval = 30.0f;
  ads().ShowInterstitialAD();  // the first request after start may show one, even the one creating the service
  EXPECT_TRUE(ads().IsPlayingAD);
  EXPECT_EQ(LocalSave::GetInt("PLAYER_INTERSTITIAL_AD_COUNT", 0), 1);
  Run(1.0);
  EXPECT_FALSE(ads().IsPlayingAD);
  Run(28.0);
  ads().ShowInterstitialAD();  // 28 s after it closed: too early
  EXPECT_FALSE(ads().IsPlayingAD);
  // The request now comes 31.1 s after the first one. That advertisement closed within its first
  // second, so at least 30.1 s of the 30 s interval have run, while the refused request at 29 s
  // was early by either measure.
  Run(2.1);
  ads().ShowInterstitialAD();
  EXPECT_TRUE(ads().IsPlayingAD);
  EXPECT_EQ(LocalSave::GetInt("PLAYER_INTERSTITIAL_AD_COUNT", 0), 2);
  // The saved count has reached 2, yet there is one count event: the second interstitial is
  // counted without being reported.
  EXPECT_EQ(Events(), (std::vector<std::string>{"social ad_Interstitial_Count_1"}));
}

// The shipped pacing: no interstitial in a new game's first 600 s, none within 300 s of the last
// interstitial or rewarded advertisement. Times are game seconds since the service started.
TEST_F(AdManagerTest, InterstitialsWaitForANewGamesFirstMinutesAndAfterAnyAdvertisement) {
  struct Request {
    double at;
    bool shows;
  };
  struct Case {
    const char* name;
    int interstitialsSeen;  // saved count: 0 is a new game
    double rewardAt;        // a rewarded advertisement starts then (it plays 2 s); -1: none
    std::vector<Request> requests;
  };
  // The requests bracket each limit. A reward started at 500 s ends at about 502 s, so 601 s is
  // past the new-game delay but still blocked, as is 801 s, and 803 s is free. In the last case
  // 302 s would be allowed by the interstitial at 0 s, as the returning player shows, but the
  // reward ending near 102 s holds it back until about 402 s.
  const std::vector<Case> cases = {
      {"new game", 0, -1, {{0.0, false}, {599.0, false}, {601.0, true}}},
      {"returning player", 3, -1, {{0.0, true}, {299.0, false}, {302.0, true}}},
      {"reward inside the first minutes", 0, 500.0, {{601.0, false}, {801.0, false}, {803.0, true}}},
      {"reward after an interstitial", 3, 100.0, {{0.0, true}, {302.0, false}, {403.0, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own service start, counters and settings. All of them are put in place
    // before the bare ads() call below, from which the table's times are counted.
    ResetWorld();
    cw::fake::ReplacePort<IPlayerTip>(&GamePorts::tip, &tip);
    AdSettings::interstitialInterval = 300.0f;
    AdSettings::newGameInterstitialDelay = 600.0f;
    LocalSave::SetInt("PLAYER_INTERSTITIAL_AD_COUNT", c.interstitialsSeen);
    ads();  // the service starts now
    double now = 0.0;
    bool rewarded = c.rewardAt < 0;
    // Moves game time on to `t`, stopping on the way to start the rewarded advertisement once. For
    // the third case's request at 601 s it runs 500 s, starts the reward, then runs the other 101
    // s. Requests must be in rising order, since time cannot be run backwards.
    auto runTo = [&](double t) {
      if (!rewarded && c.rewardAt <= t) {
        Run(c.rewardAt - now);
        now = c.rewardAt;
        ads().ShowRewardAD("Manager", [] {});
        rewarded = true;
      }
      Run(t - now);
      now = t;
    };
    for (const Request& r : c.requests) {
      runTo(r.at);
      // The difference is compared because the count may start from a saved 3 and grows over the
      // case.
      const int before = ads().InterstitialAdCount;
      ads().ShowInterstitialAD();
      EXPECT_EQ(ads().InterstitialAdCount - before, r.shows ? 1 : 0) << "request at " << r.at << " s";
    }
  }
}

TEST_F(AdManagerTest, AFullDiskDropsEventsWithOneWarning) {
  const cwtest::TempDir dir("analytics_full");
  // Linux's /dev/full accepts being opened but fails writes with "no space left", so the link
  // gives the sink a full disk under its usual file name.
  std::filesystem::create_symlink("/dev/full", dir / "analytics.jsonl");
  SDKBundle::SetAnalyticsSink(AnalyticsSink::File, dir.path());
  eng::log::LogCapture log;
  for (int i = 0; i < 3; ++i) SDKBundle::TrackCustomEvent("CompleteFacility", i);
  ASSERT_EQ(log.Messages(eng::log::Level::Warning).size(), 1u);
  EXPECT_NE(log.Messages(eng::log::Level::Warning)[0].find("events are dropped"), std::string::npos);
  EXPECT_EQ(Events().size(), 3u) << "the recent events are still kept in memory";
  SDKBundle::SetAnalyticsSink(AnalyticsSink::Memory);
}

TEST_F(AdManagerTest, TheAnalyticsFileIsRotatedAtItsLimitKeepingOneOlderFile) {
  // The file is 10 bytes short of the limit, so the first event's line no longer fits. The whole
  // file then takes the .1 name, replacing the six bytes of "oldest", and all three events land in
  // a new file.
  const cwtest::TempDir dir("analytics_rotate");
  // A file a few bytes short of the limit, as a long install leaves it; and an older rotation.
  const std::string filler(static_cast<std::size_t>(SDKBundle::kAnalyticsFileMaxBytes) - 10, 'x');
  std::ofstream(dir / "analytics.jsonl", std::ios::binary) << filler;
  std::ofstream(dir / "analytics.jsonl.1", std::ios::binary) << "oldest";
  SDKBundle::SetAnalyticsSink(AnalyticsSink::File, dir.path());
  for (int i = 0; i < 3; ++i) SDKBundle::TrackCustomEvent("CompleteFacility", i);
  SDKBundle::SetAnalyticsSink(AnalyticsSink::Memory);
  EXPECT_EQ(std::filesystem::file_size(dir / "analytics.jsonl.1"), filler.size()) << "the full file moved aside whole";
  std::ifstream in(dir / "analytics.jsonl");
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) names.push_back(nlohmann::json::parse(line)["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"CompleteFacility:0", "CompleteFacility:1", "CompleteFacility:2"}));
}

TEST_F(AdManagerTest, CustomEventsAndTheAnalyticsFile) {
  const cwtest::TempDir dir("analytics");
  SDKBundle::SetAnalyticsSink(AnalyticsSink::File, dir.path());
  eng::log::LogCapture log;
  SDKBundle::TrackCustomEvent("CompleteFacility", 4, 2);
  SDKBundle::TrackCustomEvent("CompleteZadazi", 3);
  SDKBundle::TrackCustomEvent("Mixed", -7, std::string("text"), "chars");
  EXPECT_TRUE(log.Entries().empty());
  // Five values are one over the limit of four. That logs an error but does not drop the event:
  // the name read back below still carries all five.
  SDKBundle::TrackCustomEvent("Many", 1, 2, 3, 4, 5);
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].tag, "Event Error");
  EXPECT_EQ(log.Entries()[0].message, "More than  4 events count, please use other methods!");

  // Read while the sink still points at the file, so an event has to be on disk by the time its
  // Track call returns.
  std::ifstream in(dir / "analytics.jsonl");
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    const auto j = nlohmann::json::parse(line);
    EXPECT_EQ(j["kind"], "design");
    EXPECT_TRUE(j["gameTime"].is_number());
    EXPECT_TRUE(j["wallTime"].is_number());
    names.push_back(j["name"]);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"CompleteFacility:4:2", "CompleteZadazi:3", "Mixed:-7:text:chars", "Many:1:2:3:4:5"}));
}

TEST_F(AdManagerTest, EveryEventNameReadsBackFromTheAnalyticsFile) {
  const cwtest::TempDir dir("analytics_text");
  SDKBundle::SetAnalyticsSink(AnalyticsSink::File, dir.path());
  // Each name must stay on one line of the file. An unescaped line break would split the record in
  // two, and parsing either half throws and fails the test.
  const std::vector<std::string> sent = {"plain", "say \"hi\"", "back\\slash", "line\nbreak\ttab\x01", "车间"};
  for (const std::string& name : sent) SDKBundle::TrackDesignEvent(name);
  SDKBundle::SetAnalyticsSink(AnalyticsSink::Memory);
  std::ifstream in(dir / "analytics.jsonl");
  std::vector<std::string> got;
  for (std::string line; std::getline(in, line);) {
    const auto j = nlohmann::json::parse(line);
    // A whole number of seconds written without a fraction would parse as an integer and fail
    // here.
    EXPECT_TRUE(j["gameTime"].is_number_float()) << line;
    got.push_back(j["name"]);
  }
  EXPECT_EQ(got, sent);
}

TEST_F(AdManagerTest, AHourOfEventsKeepsOnlyTheRecentOnesInMemory) {
  for (int i = 0; i < 1000; ++i) SDKBundle::TrackCustomEvent("Tick", i);
  const auto& kept = SDKBundle::RecentEvents();
  ASSERT_EQ(kept.size(), SDKBundle::kRecentEvents);
  EXPECT_EQ(kept.back().name, "Tick:999");
  // The oldest events go first: if the cap were 100, Tick:900 to Tick:999 would remain.
  EXPECT_EQ(kept.front().name, "Tick:" + std::to_string(1000 - SDKBundle::kRecentEvents));
}

TEST_F(AdManagerTest, APacedPlacementIsNotReadyUntilItsPaceFromTheLastRewardHasRun) {
  // Ties the wall clock to game time so that Run also uses up the pace, which is measured on the
  // wall clock.
  eng::WallClock::FollowGameTime(1'000'000.0);
  ASSERT_TRUE(AdSettings::Load(R"({"rewarded_pacing_s": {"CompleteAirPart": 120}})", nullptr));
  int done = 0;
  const auto watch = [&](const char* placement) { ads().ShowRewardAD(placement, [&] { ++done; }); };
  // A failed show does not use the pace up.
  AdSettings::failNextShow = true;
  watch("CompleteAirPart");
  Run(2.5);
  EXPECT_TRUE(SDKBundle::IsRewardedReady("CompleteAirPart"));
  watch("CompleteAirPart");
  Run(2.5);  // earned at 2 s of play
  ASSERT_EQ(done, 1);
  // Earned at 2 s of a 2.5 s run, so 0.5 s of the 120 s have gone; the tolerance allows for frame
  // steps and the payment delay.
  EXPECT_NEAR(SDKBundle::RewardedPacingLeft("CompleteAirPart"), 119.5, 0.2);
  EXPECT_TRUE(SDKBundle::IsRewardedReady("CompleteBuild")) << "each placement has its own pace";
  EXPECT_TRUE(SDKBundle::IsRewardedReady("Manager")) << "placements not listed are never paced";
  watch("CompleteAirPart");
  EXPECT_FALSE(ads().IsPlayingAD);
  EXPECT_EQ(Tips(), (std::vector<std::string>{"tip.ad_not_ready"}));
  // 0.5 + 118 = 118.5 s is still short of the pace; the 2 s after it bring 120.5 s.
  Run(118.0);
  EXPECT_FALSE(SDKBundle::IsRewardedReady("CompleteAirPart"));
  Run(2.0);
  EXPECT_TRUE(SDKBundle::IsRewardedReady("CompleteAirPart"));
  watch("CompleteAirPart");
  Run(2.5);
  EXPECT_EQ(done, 2);
  // Time away counts: the pace is wall-clock time.
  eng::WallClock::SetSource([] { return 2'000'000.0; });
  EXPECT_TRUE(SDKBundle::IsRewardedReady("CompleteAirPart"));
  // A clock set back never makes the wait longer than one pace.
  eng::WallClock::SetSource([] { return 0.0; });
  // The last reward was earned at about 1,000,127 s, so plain subtraction at clock 0 would leave a
  // wait of over a million seconds; the result has to be capped at the pace.
  EXPECT_LE(SDKBundle::RewardedPacingLeft("CompleteAirPart"), 120.0);
}

TEST_F(AdManagerTest, BundleSettingsAreTakenWholeOrNotAtAll) {
  struct Case {
    const char* json;
    bool ok;
    float interval;
    double pace;  // CompleteBuild's, -1 when not paced
  };
  // Several refused cases pair a valid interval of 45 with a fault elsewhere: the interval must
  // stay at its default, which proves nothing is applied before the whole text has been checked.
  const Case cases[] = {
      {R"({"interstitial_interval_s": 45, "rewarded_pacing_s": {"CompleteBuild": 60}})", true, 45.0f, 60.0},
      {R"({})", true, AdSettings::kDefaultInterstitialInterval, -1.0},
      {R"({"interstitial_interval_s": 0})", false, AdSettings::kDefaultInterstitialInterval, -1.0},
      {R"({"interstitial_interval_s": 45, "rewarded_pacing_s": {"CompleteBuild": -1}})", false,
       AdSettings::kDefaultInterstitialInterval, -1.0},
      {R"({"rewarded_pacing_s": {"CompleteBuild": "60"}})", false, AdSettings::kDefaultInterstitialInterval, -1.0},
      {R"({"rewarded_pacing_s": [60]})", false, AdSettings::kDefaultInterstitialInterval, -1.0},
      {R"({"interstitial_interval_s": 45,)", false, AdSettings::kDefaultInterstitialInterval, -1.0},
      {R"({"interstitial_interval_s": 45, "new_game_interstitial_delay_s": -5})", false,
       AdSettings::kDefaultInterstitialInterval, -1.0},
      {R"([1, 2])", false, AdSettings::kDefaultInterstitialInterval, -1.0},
  };
  for (const Case& c : cases) {
    // Without this the first case's 45 and 60 would still be set when the empty object is loaded,
    // and the defaults could not be told from leftovers.
    AdSettings::Reset();
    std::string error;
    EXPECT_EQ(AdSettings::Load(c.json, &error), c.ok) << c.json;
    EXPECT_EQ(error.empty(), c.ok) << c.json << ": " << error;
    EXPECT_EQ(AdSettings::interstitialInterval, c.interval) << c.json;
    const auto pace = AdSettings::rewardedPacing.find("CompleteBuild");
    // -1 can mark a missing entry because Load refuses negative paces.
    EXPECT_EQ(pace == AdSettings::rewardedPacing.end() ? -1.0 : pace->second, c.pace) << c.json;
  }
}

TEST_F(AdManagerTest, TheShippedSettingsLoadAndPaceBothInstantCompletions) {
  eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
  eng::log::LogCapture log;
  AdSettings::LoadShipped();
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().message;
  // at() throws if the placement is missing, so this fails for an unlisted placement as well as
  // for a zero pace.
  EXPECT_GT(AdSettings::rewardedPacing.at("CompleteBuild"), 0.0);
  EXPECT_GT(AdSettings::rewardedPacing.at("CompleteAirPart"), 0.0);
  EXPECT_FALSE(AdSettings::rewardedPacing.contains("Offline")) << "the offline window cannot be closed: never pace it";
  // Interstitials at least five minutes apart, none in a new game's first ten.
  EXPECT_GE(AdSettings::interstitialInterval, 300.0f);
  EXPECT_GE(AdSettings::newGameInterstitialDelay, 600.0f);
}

}  // namespace
}  // namespace cw
