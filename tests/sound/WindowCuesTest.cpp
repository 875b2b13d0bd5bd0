// The game in a real window, heard through OpenAL Soft's wave writer (its file output, set up by
// a private configuration in the test's folder, so no sound card is needed): a tap, a window and a
// worker's delivery reach the output, at the device position the audio service says, and nothing
// else is heard. Also reports how long a tap takes to reach the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "MemorySession.hpp"
#include "TempDir.hpp"
#include "core/SoundSettings.hpp"
#include "game/GameSession.hpp"
#include "game/World.hpp"
#include "platform/audio/Audio.hpp"
#include "platform/audio/OpenAlDevice.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Node.hpp"
#include "platform/time/Time.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"
#include "platform/window/WindowHost.hpp"
#include "ui/Finger.hpp"

namespace cw {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 16-bit PCM as the wave writer wrote it (the private configuration asks for int16).
struct Wave {
  int rate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;
  std::size_t frames() const { return channels ? samples.size() / static_cast<std::size_t>(channels) : 0; }
  // Root mean square over [from, to) seconds, full scale 1.
  double Rms(double from, double to) const {
    const auto a = static_cast<std::size_t>(std::max(0.0, from) * rate) * static_cast<std::size_t>(channels);
    const auto b = std::min(samples.size(), static_cast<std::size_t>(std::max(0.0, to) * rate) * static_cast<std::size_t>(channels));
    if (b <= a) return 0.0;
    double sum = 0.0;
    for (std::size_t i = a; i < b; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(b - a)) / 32768.0;
  }
  // The first frame at or after `from` seconds louder than `level` (full scale 1), in seconds.
  std::optional<double> FirstSound(double from, double level) const {
    const auto limit = static_cast<int>(level * 32768.0);
    for (std::size_t f = static_cast<std::size_t>(std::max(0.0, from) * rate); f < frames(); ++f)
      for (int c = 0; c < channels; ++c)
        if (std::abs(samples[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)]) > limit)
          return static_cast<double>(f) / rate;
    return std::nullopt;
  }
};

std::optional<Wave> ReadWave(const fs::path& file, std::string* why) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8); };
  const auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | static_cast<std::uint32_t>(u16(at + 2)) << 16); };
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    *why = "not a RIFF WAVE file (" + std::to_string(bytes.size()) + " bytes)";
    return std::nullopt;
  }
  Wave w;
  int bits = 0;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const std::size_t size = u32(at + 4);
    const std::size_t body = at + 8;
    if (id == "fmt " && body + 16 <= bytes.size()) {
      w.channels = u16(body + 2);
      w.rate = static_cast<int>(u32(body + 4));
      bits = u16(body + 14);
    } else if (id == "data") {
      // The writer may stop before it patches the size in: take what is there.
      const std::size_t n = std::min(size, bytes.size() - body) / 2;
      w.samples.resize(n);
      std::memcpy(w.samples.data(), bytes.data() + body, n * 2);
    }
    at = body + size + (size & 1);
  }
  if (bits != 16 || w.channels < 1 || w.rate <= 0) {
    *why = "not 16-bit PCM (" + std::to_string(bits) + " bits, " + std::to_string(w.channels) + " channels)";
    return std::nullopt;
  }
  return w;
}

// Where a press on the interface control at `path` lands, in screen pixels.
std::optional<glm::vec2> CentreOf(std::string_view path) {
  eng::UiSystem::Update(false);
  std::string error;
  const eng::Node* node = finger::FindUiPath(path, &error);
  const auto* rect = node ? node->GetComponent<eng::RectTransform>() : nullptr;
  if (!rect || !rect->laidOut()) return std::nullopt;
  return rect->ScreenCenter();
}

// OpenAL Soft dithers its 16-bit output: silence is a bit or so of noise (-90 dBFS).
constexpr double kDither = 1e-4;

// A cue the game started, and where on the device's clock its first sample was mixed.
struct Heard {
  std::string cue;
  double mixedFrom = 0.0;
};

class WindowCuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) GTEST_SKIP() << "needs an X display (xvfb-run)";
    eng::log::SetStderrEnabled(false);
    // Read by OpenAL Soft when it first loads its configuration, that is at the device's opening
    // below; the machine's own settings stay as they are.
    const fs::path conf = dir_.path() / "alsoft.conf";
    std::ofstream(conf) << "[general]\nsample-type = int16\n[wave]\nfile = " << wave_.string() << "\n";
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    eng::WindowConfig wc;
    wc.width = 540;
    wc.height = 960;
    // Hidden, so that the windows other tests open cannot take its focus (and silence it).
    wc.visible = false;
    ASSERT_TRUE(host_.Open(wc)) << host_.error();
    ASSERT_TRUE(eng::UseSystemAudio()) << "OpenAL Soft's wave writer did not open";
    ASSERT_TRUE(fs::exists(wave_)) << "OpenAL Soft did not take the private configuration";
  }
  void TearDown() override {
    eng::Time::timeScale = 1.0f;
    if (session_) session_->Shutdown();
    host_.SetFrameSink(eng::EngineFrames());
    eng::Audio::UseDevice(nullptr);  // closes OpenAL: the wave writer completes its file
    ResetWorld();
    unsetenv("ALSOFT_DRIVERS");
    unsetenv("ALSOFT_CONF");
    eng::log::SetStderrEnabled(true);
  }

  void StartGame() {
    session_.emplace(cwtest::MemorySession());
    ASSERT_TRUE(session_->Start());
    // The music would cover the effects; its own path is the null device's suite's.
    SoundSettings::SetMusicOn(false);
    host_.SetFrameSink(*session_);
  }

  // One frame of the real time since the last one, and the cues that reached the device.
  void Frame() {
    // About 60 a second, as a display would pace them (Xvfb does not), to spare the machine.
    if (last_) std::this_thread::sleep_until(*last_ + std::chrono::microseconds(16000));
    const auto now = Clock::now();
    const float dt = last_ ? std::chrono::duration<float>(now - *last_).count() : 1.0f / 60.0f;
    last_ = now;
    host_.Frame(std::min(dt, 0.1f));
    Track();
  }
  void Run(double seconds) {
    for (const auto end = Clock::now() + std::chrono::duration<double>(seconds); Clock::now() < end;) Frame();
  }
  // Notes each new start of the cues below once the device has mixed it.
  void Track() {
    for (Watched& w : watched_) {
      const eng::Cue cue = eng::Audio::Find(w.name);
      const std::int64_t starts = eng::Audio::StartCount(cue);
      if (starts > w.seen) {
        w.seen = starts;
        w.pending = true;
      }
      if (!w.pending) continue;
      if (const auto from = eng::Audio::Device().VoiceMixedFrom(eng::Audio::NewestVoice(cue))) {
        heard_.push_back({w.name, *from});
        w.pending = false;
      }
    }
  }
  // Presses and lifts the finger on `path`; returns the seconds from the lift (the window
  // system's event, as the host receives it) to the tap's first samples reaching the output.
  std::optional<double> Tap(std::string_view path) {
    const auto at = CentreOf(path);
    EXPECT_TRUE(at) << path;
    if (!at) return std::nullopt;
    host_.OnPointer({eng::PointerPhase::Press, *at});
    Run(0.05);
    const eng::Cue tap = eng::Audio::Find("tap");
    const std::int64_t before = eng::Audio::StartCount(tap);
    const auto lifted = Clock::now();
    host_.OnPointer({eng::PointerPhase::Release, *at});
    // The next frame, if the click waits for it; then the mixer's next period.
    if (eng::Audio::StartCount(tap) == before) Frame();
    EXPECT_GT(eng::Audio::StartCount(tap), before) << "the tap on " << path << " started no cue";
    // Generous: on a loaded machine the mixer's thread may wait its turn; the figure is printed.
    std::optional<double> mixed;
    while (!(mixed = eng::Audio::Device().VoiceMixedFrom(eng::Audio::NewestVoice(tap))) && Clock::now() - lifted < std::chrono::seconds(2))
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (!mixed) return std::nullopt;
    return std::chrono::duration<double>(Clock::now() - lifted).count();
  }

  struct Watched {
    const char* name;
    std::int64_t seen = 0;
    bool pending = false;
  };
  cwtest::TempDir dir_{"window_cues"};
  const fs::path wave_ = dir_.path() / "out.wav";
  eng::WindowHost host_;
  std::optional<GameSession> session_;
  std::optional<Clock::time_point> last_;
  std::vector<Watched> watched_ = {{"tap"}, {"window_open"}, {"window_close"}, {"build_start"}, {"delivery"}};
  std::vector<Heard> heard_;
};

TEST_F(WindowCuesTest, TapsWindowsAndADeliveryReachTheOutputWhereTheServiceSays) {
  StartGame();
  Run(2.5);  // past the loading window
  ASSERT_TRUE(CentreOf("Win_MainWindow/Root/Button/BtnFac"));
  ASSERT_TRUE(heard_.empty()) << heard_.front().cue << " played before anything happened";

  // The facility window opened and closed a few times: each tap is timed.
  std::vector<double> latencies;
  for (int i = 0; i < 6; ++i) {
    for (const char* path : {"Win_MainWindow/Root/Button/BtnFac", "Win_FacilityWindow/Root/Facility/Top/btnClose"}) {
      const auto latency = Tap(path);
      ASSERT_TRUE(latency) << "the tap on " << path << " never reached the output";
      latencies.push_back(*latency);
      Run(0.7);  // the window's animation
    }
  }
  // The first build, then a worker's delivery (the game's time runs fourfold, the sound's does not).
  ASSERT_TRUE(Tap("Win_MainWindow/Root/Button/BtnFac"));
  Run(0.7);
  ASSERT_TRUE(Tap("Win_FacilityWindow/Root/Scroll View/Viewport/Content/FacilityItem[0]/build button"));
  eng::Time::timeScale = 4.0f;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  const auto delivered = [&] {
    return std::any_of(heard_.begin(), heard_.end(), [](const Heard& h) { return h.cue == "delivery"; });
  };
  while (!delivered() && Clock::now() < deadline) Frame();
  eng::Time::timeScale = 1.0f;
  ASSERT_TRUE(delivered()) << "no delivery was heard within 80 game seconds";
  Run(0.5);
  // The effects switched off stop what still sounds, on the device too.
  SoundSettings::SetEffectsOn(false);
  Run(0.5);
  const std::optional<eng::OutputClock> clock = eng::Audio::Device().Clock();
  ASSERT_TRUE(clock);
  const double bufferLatency = clock->latency;
  const double end = clock->mixed;

  for (const char* cue : {"tap", "window_open", "window_close", "build_start", "delivery"})
    EXPECT_TRUE(std::any_of(heard_.begin(), heard_.end(), [&](const Heard& h) { return h.cue == cue; })) << cue << " was never heard";
  EXPECT_EQ(eng::Audio::StartCount(eng::Audio::Find("tap")), 14);

  session_->Quit();
  session_->Shutdown();
  session_.reset();
  eng::Audio::UseDevice(nullptr);
  std::string why;
  const auto wave = ReadWave(wave_, &why);
  ASSERT_TRUE(wave) << why;
  EXPECT_GE(static_cast<double>(wave->frames()) / wave->rate, end - 0.1) << "the file holds less than the device mixed";
  // Silent until the first cue, and its first sound where the device's clock put it.
  const Heard& earliest = *std::min_element(heard_.begin(), heard_.end(), [](const Heard& a, const Heard& b) { return a.mixedFrom < b.mixedFrom; });
  const double first = earliest.mixedFrom;
  // Within two frames: where a slow frame (the sanitizer build's, about 45 ms) ends is where the
  // service learns the device's position, and the mixer may already have begun the cue.
  constexpr double kWithin = 0.035;
  EXPECT_LT(wave->Rms(0.0, first - kWithin), kDither);
  const auto firstSound = wave->FirstSound(0.0, 1e-3);
  ASSERT_TRUE(firstSound);
  EXPECT_NEAR(*firstSound, first, kWithin) << earliest.cue;
  // Each cue is loud at its start; the quietest (a delivery) is still above -50 dBFS.
  for (const Heard& h : heard_) EXPECT_GT(wave->Rms(h.mixedFrom, h.mixedFrom + 0.04), 3e-3) << h.cue << " at " << h.mixedFrom << " s";
  // And nothing sounds once the effects are off.
  EXPECT_LT(wave->Rms(end - 0.3, end), kDither);

  std::sort(latencies.begin(), latencies.end());
  const auto ms = [](double s) { return std::to_string(static_cast<int>(std::lround(s * 1000.0))); };
  const std::string figure = "tap to output over " + std::to_string(latencies.size()) + " taps: median " + ms(latencies[latencies.size() / 2]) +
                             " ms, worst " + ms(latencies.back()) + " ms (to the mixer's output); a sound card's buffer adds " +
                             ms(bufferLatency) + " ms (OpenAL Soft's figure)";
  std::cout << figure << "\n";
  RecordProperty("tap_latency", figure);
}

}  // namespace
}  // namespace cw
