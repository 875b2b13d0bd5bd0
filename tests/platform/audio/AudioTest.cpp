// The audio service over the null device, with the shipped sounds: copies and spacing of cues,
// the bus switches, the music's fades, and silence while the app is away.
#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/audio/Audio.hpp"
#include "platform/audio/VorbisDecode.hpp"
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

// Cues are decoded a slice per frame after loading: the slices must add up to the whole sound,
// whatever the slice size, for a short cue and for the music loop.
TEST(VorbisDecoderTest, SlicesAddUpToTheWholeSound) {
  for (const char* asset : {"sounds/tap.ogg", "sounds/site_loop.ogg"}) {
    const auto bytes = AssetRoot::ReadFile(std::filesystem::path(CW_ASSETS_DIR) / asset);
    ASSERT_TRUE(bytes) << asset;
    const auto whole = DecodeVorbis(*bytes, nullptr);
    ASSERT_TRUE(whole) << asset;
    for (int slice : {1000, 16384}) {
      VorbisDecoder d;
      ASSERT_TRUE(d.Open(*bytes, nullptr)) << asset;
      int steps = 1;
      while (!d.Step(slice)) {
        ASSERT_FALSE(d.failed()) << asset << ": " << d.error();
        ++steps;
      }
      const DecodedSound sliced = d.Take();
      EXPECT_EQ(sliced.samples, whole->samples) << asset << " in slices of " << slice;
      EXPECT_EQ(sliced.sampleRate, whole->sampleRate);
      EXPECT_GE(steps, static_cast<int>(whole->samples.size() / static_cast<std::size_t>(whole->channels) / static_cast<std::size_t>(slice)));
    }
  }
}

// A file whose first header is Vorbis but whose stream breaks after it loads as a cue (only the
// header is read at load); its decoding then fails, is logged, and the cue plays nothing.
TEST_F(AudioTest, AStreamBrokenPastItsHeaderPlaysNothing) {
  const auto tap = AssetRoot::ReadFile(std::filesystem::path(CW_ASSETS_DIR) / "sounds/tap.ogg");
  ASSERT_TRUE(tap);
  cwtest::TempDir dir("audio");
  std::filesystem::create_directories(dir / "sounds");
  // The first page (the identification header) and then noise instead of the setup headers.
  const std::size_t firstPage = 27 + static_cast<unsigned char>((*tap)[26]) + 30;
  std::ofstream(dir / "sounds/broken.ogg", std::ios::binary) << tap->substr(0, firstPage) << std::string(200, 'x');
  AssetRoot::SetRoot(dir.path());
  log::LogCapture logs;
  const Cue broken = Audio::Load("broken", "sounds/broken", {});
  EXPECT_TRUE(broken.valid());
  EXPECT_EQ(Audio::Play(broken), PlayStatus::NoCue);
  Run(0.1f);
  EXPECT_EQ(Audio::Play(broken), PlayStatus::NoCue);
  EXPECT_EQ(logs.Messages(log::Level::Error).size(), 1u);
  EXPECT_EQ(null->CountStarts("broken"), 0);
}

}  // namespace
}  // namespace eng
