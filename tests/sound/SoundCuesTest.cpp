// The game's cues over the null device: each event plays its cue once, the switches and silence
// hold, the switches survive a restart, and the shipped game is heard as it is played.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "TempDir.hpp"
#include "core/GameStateMgr.hpp"
#include "core/LocalSave.hpp"
#include "core/Send.hpp"
#include "core/SoundSettings.hpp"
#include "game/GameSession.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/audio/Audio.hpp"
#include "platform/haptics/Haptics.hpp"
#include "platform/host/FrameDriver.hpp"
#include "player/DebugOps.hpp"
#include "player/PlayerOps.hpp"
#include "refdata/EnumCurrencyType.hpp"
#include "core/ADRewardType.hpp"
#include "sound/SoundCues.hpp"
#include "ui/BaseWindow.hpp"
#include "ui/ShippedGame.hpp"
#include "ui/WindowMgr.hpp"

namespace cw {
namespace {

// Shorthand for messages that carry no arguments; those whose cue depends on a payload go through
// Send::SendMsg directly.
void Send0(SendType t) { Send::SendMsg(t); }

// Only the cues listen: the events can be sent bare, with nothing else reacting to them.
class SoundCuesTest : public ::testing::Test {
 protected:
  // A fatal failure in here makes GoogleTest skip the test body, so the tests may count on a null
  // device and a full set of cues.
  void SetUp() override {
    ResetWorld();
    eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
    eng::Audio::UseDevice(nullptr);
    null = eng::Audio::NullDevice();
    // The cues ignore events while the state is Loading, so without this the event tests would
    // hear nothing.
    GameStateMgr::Instance().curState = GameState::Main;
    SoundCues::Instance().Init();
    // Walks every SoundCue below Count, so a cue that did not resolve fails here by its index
    // instead of as a puzzling missing start later.
    for (int i = 0; i < static_cast<int>(SoundCue::Count); ++i)
      ASSERT_TRUE(SoundCues::Instance().cue(static_cast<SoundCue>(i)).valid()) << i;
  }
  // Advances simulated time in steps of a sixtieth without waiting; 1.5 seconds is about 90 steps.
  static void Frames(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60.0f) eng::FrameDriver::Step(1.0f / 60.0f);
  }
  // Borrowed from eng::Audio and fetched again by each SetUp; the fixture does not own it.
  eng::NullAudioDevice* null = nullptr;
};

struct EventCase {
  const char* event;
  std::function<void()> happen;
  const char* cue;
  int pulses;  // vibrations it asks for
};

// The table is rebuilt on each call and nothing fires until `happen` is called, so a test can set
// switches or state first.
std::vector<EventCase> Events() {
  // Raises only the `shown` signal. The arguments are captured by copy because the returned
  // function outlives this call.
  auto window = [](const char* name, WindowType type, bool open) {
    return [=] { WindowMgr::Instance().shown.Invoke(name, type, open); };
  };
  // Both arrivals use the same message; the reward type in its first argument decides which cue is
  // expected.
  auto rewardShown = [](ADRewardType type) {
    return [=] { Send::SendMsg(SendType::ADRewardShow, {MsgArg::Enum(type), MsgArg::Bool(true)}); };
  };
  // GameOverWindow is an opening modal window like FacilityWindow, yet expects car_done alone: its
  // name must win over the general window_open rule.
  return {
      {"a modal window opens", window("FacilityWindow", WindowType::Modal, true), "window_open", 0},
      {"a modal window closes", window("CarWindow", WindowType::Modal, false), "window_close", 0},
      {"the tip says Queue Max", window("MsgTipWindow", WindowType::Tips, true), "refusal", 0},
      {"a facility build starts", [] { Send0(SendType::ShowBuildUI); }, "build_start", 0},
      {"units land at a facility", [] { Send0(SendType::FacilityCurrencyChange); }, "delivery", 0},
      {"units land at a car part", [] { Send0(SendType::AirpartDataCountChange); }, "delivery", 0},
      {"a construction is finished", [] { Send0(SendType::FacilityBuildOver); }, "build_done", 1},
      {"a car part is finished", [] { Send0(SendType::AirPartComplete); }, "part_done", 0},
      {"the car is shown finished", window("GameOverWindow", WindowType::Modal, true), "car_done", 1},
      {"the car flies to its place", [] { Send0(SendType::MoveCarToParking); }, "car_fly", 0},
      {"a boost is granted", [] { Send::SendMsg(SendType::AdRewardUse, {MsgArg::Enum(ADRewardType::Manager)}); }, "reward", 0},
      {"a build is finished by a reward", [] { Send0(SendType::RewardComplete); }, "reward", 0},
      {"offline earnings are collected", [] { Send0(SendType::RefreshResourcesCount); }, "offline_collect", 0},
      {"the extra worker walks in", rewardShown(ADRewardType::CarWorker), "worker_arrive", 0},
      {"the manager walks in", rewardShown(ADRewardType::Manager), "manager_arrive", 0},
  };
}

// The log is cleared for each event, but the vibration count keeps running, so pulses are compared
// as a difference.
TEST_F(SoundCuesTest, EachEventPlaysItsCueOnce) {
  for (const EventCase& c : Events()) {
    SCOPED_TRACE(c.event);
    null->ClearLog();
    const int pulses = eng::Haptics::pulseCount();
    c.happen();
    // Must be fatal: the next line indexes the first log entry, which an empty log would not have.
    ASSERT_EQ(null->startCount(), 1);
    EXPECT_EQ(null->played()[0].cue, c.cue);
    EXPECT_EQ(eng::Haptics::pulseCount() - pulses, c.pulses);
    // Neighbouring rows share a cue (two deliveries, two rewards); without this pause the second
    // could be swallowed by the spacing of the first.
    Frames(1.5f);  // every cue's spacing has passed
  }
}

TEST_F(SoundCuesTest, EffectsOffSilencesEveryCueAndTheVibrations) {
  SoundSettings::SetEffectsOn(false);
  for (const EventCase& c : Events()) c.happen();
  EXPECT_EQ(null->startCount(), 0);
  EXPECT_EQ(eng::Haptics::pulseCount(), 0);
}

TEST_F(SoundCuesTest, EventsWhileTheGameLoadsAreNotHeard) {
  GameStateMgr::Instance().curState = GameState::Loading;
  for (const EventCase& c : Events()) c.happen();
  EXPECT_EQ(null->startCount(), 0);
}

// Sends 120 x 20 = 2400 messages in two simulated seconds. At the four a second in the test's
// name, 7 or 8 starts pass; the lower bound catches a limiter that drops too much.
TEST_F(SoundCuesTest, ABurstOfDeliveriesIsHeardAtMostFourTimesASecond) {
  // Twenty workers unloading every frame for two seconds.
  for (int frame = 0; frame < 120; ++frame) {
    for (int w = 0; w < 20; ++w) Send0(SendType::FacilityCurrencyChange);
    eng::FrameDriver::Step(1.0f / 60.0f);
  }
  EXPECT_LE(null->CountStarts("delivery"), 2 * SoundCues::kDeliveriesPerSecond);
  EXPECT_GE(null->CountStarts("delivery"), 2 * SoundCues::kDeliveriesPerSecond - 1);
}

TEST_F(SoundCuesTest, MusicFollowsTheMainScreenItsSwitchAndTheFocus) {
  WindowMgr::Instance().shown.Invoke(kMainWindowName, WindowType::Normal, true);
  Frames(2.5f);
  EXPECT_EQ(null->Sounding("site_loop"), 1);

  SoundSettings::SetMusicOn(false);
  Frames(1.0f);
  EXPECT_EQ(null->Sounding("site_loop"), 0);
  SoundSettings::SetMusicOn(true);
  Frames(1.0f);
  EXPECT_EQ(null->Sounding("site_loop"), 1);

  // A lost focus (a hidden page comes as focus lost, then paused) silences everything.
  eng::FrameDriver::Focus(false);
  eng::FrameDriver::Pause(true);
  Send0(SendType::FacilityBuildOver);
  // Checked with no frame in between, so the silence has to take effect at once.
  EXPECT_EQ(null->Sounding("site_loop"), 0);
  EXPECT_EQ(null->CountStarts("build_done"), 0);
  EXPECT_EQ(eng::Haptics::pulseCount(), 0);
  eng::FrameDriver::Pause(false);
  eng::FrameDriver::Focus(true);
  Frames(1.0f);
  EXPECT_EQ(null->Sounding("site_loop"), 1);
  // The log is not cleared in this test, so the single start also covers the music switch going
  // off and on above.
  EXPECT_EQ(null->CountStarts("site_loop"), 1);  // the same loop, resumed
  Send0(SendType::FacilityBuildOver);
  // One, not two: the event sent without focus was dropped, not saved up for the return.
  EXPECT_EQ(null->CountStarts("build_done"), 1);
}

// All cases share one data folder, so each begins with the switches the previous one stored. Every
// case differs from the one before in at least one switch, so a write that got lost would show up
// as the old value.
TEST(SoundSettingsTest, TheSwitchesSurviveARestart) {
  cwtest::TempDir dir("sound-settings");
  SessionConfig config;
  config.dataDir = dir.path();
  config.assets = CW_ASSETS_DIR;
  config.analytics = AnalyticsSink::None;
  config.logFile = false;
  struct Case {
    bool effects, music;
  } cases[] = {{false, true}, {true, false}, {false, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.effects) + std::to_string(c.music));
    {
      // The inner scope destroys the first session before the second opens the same folder.
      GameSession s(config);
      s.Start();
      s.RunFrames(1.0f / 30.0f, 60);
      SoundSettings::SetEffectsOn(c.effects);
      SoundSettings::SetMusicOn(c.music);
      s.Step(1.0f / 30.0f);
      s.Quit();
      s.Shutdown();
    }
    GameSession s(config);
    s.Start();
    s.RunFrames(1.0f / 30.0f, 60);  // past the loading screen: the cues have applied the store
    // Reads the audio buses and haptics, not SoundSettings, to prove that the stored values were
    // applied; vibrations have no switch of their own and follow the effects.
    EXPECT_EQ(eng::Audio::BusEnabled(eng::AudioBus::Effects), c.effects);
    EXPECT_EQ(eng::Audio::BusEnabled(eng::AudioBus::Music), c.music);
    EXPECT_EQ(eng::Haptics::Enabled(), c.effects);
    s.Shutdown();
  }
}

// The shipped game, played: what the player does is heard.
class HeardGame : public ShippedGame {};

// Frames takes a number of frames in this fixture, not seconds: 60 * 30 is a minute at 30 a
// second.
TEST_F(HeardGame, TapsWindowsBuildsAndDeliveriesAreHeard) {
  eng::NullAudioDevice* null = eng::Audio::NullDevice();
  ASSERT_NE(null, nullptr);
  EXPECT_EQ(null->Sounding("site_loop"), 1);
  null->ClearLog();
  eng::Node* btnFac = WindowMgr::Instance().GetWindow(kMainWindowName)->GetNode().Find("Root/Button/BtnFac");
  ASSERT_NE(btnFac, nullptr);
  ASSERT_TRUE(player::PressButton(btnFac->PathFromRoot()).ok());
  Frames(10);
  EXPECT_EQ(null->CountStarts("tap"), 1);
  EXPECT_EQ(null->CountStarts("window_open"), 1);
  WindowMgr::Instance().CloseWindow("FacilityWindow");
  Frames(10);
  EXPECT_EQ(null->CountStarts("window_close"), 1);
  // A minute of the site at work: workers deliver, and the deliveries stay spaced.
  null->ClearLog();
  ASSERT_TRUE(player::StartFacility(1002).ok());
  // Checked before any frame runs, so the cue has to start within the StartFacility call.
  EXPECT_EQ(null->CountStarts("build_start"), 1);
  Frames(60 * 30);
  // Keys are start times cut to whole quarters: 2.30 s and 2.49 s both fall in 9, 2.50 s in 10.
  // Deliveries at least a quarter second apart can never share a key.
  std::map<int, int> perSecond;
  for (const auto& p : null->played())
    if (p.cue == "delivery") ++perSecond[static_cast<int>(p.at * 4)];  // quarter seconds
  // Without this, a minute with no deliveries would leave the map empty and the loop below would
  // pass without checking anything.
  EXPECT_GT(null->CountStarts("delivery"), 0);
  for (const auto& [quarter, n] : perSecond) EXPECT_LE(n, 1) << "quarter second " << quarter;
}

}  // namespace
}  // namespace cw
