// The audio service over the null device, with the shipped sounds: copies and spacing of cues,
// the bus switches, the music's fades, and silence while the app is away.
#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/audio/Audio.hpp"
#include "platform/log/Log.hpp"

namespace eng {
namespace {

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AssetRoot::SetRoot(CW_ASSETS_DIR);
    Audio::UseDevice(nullptr);
    Audio::Reset();
    null = Audio::NullDevice();
    ASSERT_NE(null, nullptr);
  }
  void Run(float seconds, float dt = 1.0f / 60.0f) {
    for (float t = 0.0f; t < seconds; t += dt) Audio::Update(dt);
  }
  NullAudioDevice* null = nullptr;
};

TEST_F(AudioTest, CopiesAndSpacingLimitHowOftenACueStarts) {
  struct Case {
    const char* what;
    CueSettings settings;
    int plays;        // one play per frame
    int wantStarts;
  } cases[] = {
      {"free cue: every play starts, within its copies", {AudioBus::Effects, 1.0f, 8, 0.0f}, 5, 5},
      {"two copies: the third at once is refused", {AudioBus::Effects, 1.0f, 2, 0.0f}, 3, 2},
      // 60 frames at 1/60 s with a quarter second between starts: 0, 0.25, 0.5, 0.75 s.
      {"spacing: at most four a second", {AudioBus::Effects, 1.0f, 8, 0.25f}, 60, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Audio::Reset();
    const Cue tap = Audio::Load("tap", "sounds/tap", c.settings);
    ASSERT_TRUE(tap.valid());
    for (int i = 0; i < c.plays; ++i) {
      Audio::Play(tap);
      Audio::Update(1.0f / 60.0f);
    }
    EXPECT_EQ(null->CountStarts("tap"), c.wantStarts);
  }
}

TEST_F(AudioTest, AFinishedCopyFreesItsPlace) {
  const Cue tap = Audio::Load("tap", "sounds/tap", {AudioBus::Effects, 1.0f, 1, 0.0f});
  EXPECT_EQ(Audio::Play(tap), PlayStatus::Played);
  EXPECT_EQ(Audio::Play(tap), PlayStatus::TooMany);
  Run(0.5f);  // the click is 60 ms long
  EXPECT_EQ(Audio::Play(tap), PlayStatus::Played);
}

TEST_F(AudioTest, EffectsOffStopsAndRefusesEffectsButNotMusic) {
  const Cue fly = Audio::Load("car_fly", "sounds/car_fly");
  const Cue loop = Audio::Load("site_loop", "sounds/site_loop", {AudioBus::Music, 0.8f, 1, 0.0f});
  Audio::PlayMusic(loop, 0.0f);
  Audio::Play(fly);
  ASSERT_EQ(null->Sounding("car_fly"), 1);
  Audio::SetBusEnabled(AudioBus::Effects, false);
  EXPECT_EQ(null->Sounding("car_fly"), 0);
  EXPECT_EQ(Audio::Play(fly), PlayStatus::BusOff);
  EXPECT_EQ(null->CountStarts("car_fly"), 1);
  EXPECT_EQ(null->Sounding("site_loop"), 1);
}

TEST_F(AudioTest, MusicOffFadesOutAndOnResumesTheSameLoop) {
  const Cue loop = Audio::Load("site_loop", "sounds/site_loop", {AudioBus::Music, 0.8f, 1, 0.0f});
  Audio::PlayMusic(loop, 1.0f);
  Run(0.5f);
  const float half = null->GainOf("site_loop");
  EXPECT_GT(half, 0.2f);
  EXPECT_LT(half, 0.6f);
  Run(1.0f);
  EXPECT_NEAR(null->GainOf("site_loop"), 0.8f, 1e-4f);

  Audio::SetBusEnabled(AudioBus::Music, false);
  EXPECT_EQ(null->Sounding("site_loop"), 1);  // fading, not cut
  Run(1.0f);
  EXPECT_EQ(null->Sounding("site_loop"), 0);
  EXPECT_EQ(Audio::Music().index, loop.index);  // still the wanted music

  Audio::SetBusEnabled(AudioBus::Music, true);
  Run(1.0f);
  EXPECT_EQ(null->Sounding("site_loop"), 1);
  EXPECT_EQ(null->CountStarts("site_loop"), 1);  // resumed where it was, not started again

  Audio::StopMusic(0.2f);
  Run(0.5f);
  EXPECT_EQ(null->Sounding("site_loop"), 0);
  EXPECT_FALSE(Audio::Music().valid());
}

TEST_F(AudioTest, MusicChosenWhileOffStartsWhenSwitchedOn) {
  const Cue loop = Audio::Load("site_loop", "sounds/site_loop", {AudioBus::Music, 1.0f, 1, 0.0f});
  Audio::SetBusEnabled(AudioBus::Music, false);
  Audio::PlayMusic(loop, 0.0f);
  EXPECT_EQ(null->CountStarts("site_loop"), 0);
  Audio::SetBusEnabled(AudioBus::Music, true);
  Run(1.0f);
  EXPECT_EQ(null->Sounding("site_loop"), 1);
}

TEST_F(AudioTest, SilenceLastsUntilEveryReasonHasEnded) {
  const Cue tap = Audio::Load("tap", "sounds/tap");
  const Cue loop = Audio::Load("site_loop", "sounds/site_loop", {AudioBus::Music, 1.0f, 1, 0.0f});
  Audio::PlayMusic(loop, 0.0f);
  Run(0.1f);
  Audio::SetSilenced(Silence::Unfocused, true);
  Audio::SetSilenced(Silence::Paused, true);
  EXPECT_EQ(null->Sounding("site_loop"), 0);
  EXPECT_EQ(Audio::Play(tap), PlayStatus::Silenced);
  Audio::SetSilenced(Silence::Paused, false);
  EXPECT_TRUE(Audio::Silenced());
  EXPECT_EQ(null->Sounding("site_loop"), 0);
  Audio::SetSilenced(Silence::Unfocused, false);
  Run(1.0f);
  EXPECT_EQ(null->Sounding("site_loop"), 1);
  EXPECT_EQ(null->CountStarts("site_loop"), 1);
  EXPECT_EQ(Audio::Play(tap), PlayStatus::Played);
}

TEST_F(AudioTest, AFileThatIsNotVorbisIsNoCue) {
  cwtest::TempDir dir("audio");
  std::filesystem::create_directories(dir / "sounds");
  std::ofstream(dir / "sounds/bad.ogg") << "OggS but nothing after it";
  AssetRoot::SetRoot(dir.path());
  log::LogCapture logs;
  const Cue bad = Audio::Load("bad", "sounds/bad", {});
  EXPECT_FALSE(bad.valid());
  EXPECT_FALSE(Audio::Load("none", "sounds/no_such_sound", {}).valid());
  EXPECT_EQ(Audio::Play(bad), PlayStatus::NoCue);
  EXPECT_EQ(logs.Messages(log::Level::Error).size(), 2u);
}

}  // namespace
}  // namespace eng
