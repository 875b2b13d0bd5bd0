// The audio service's share of a frame: a busy site's cues (a delivery every frame, refused by
// its spacing most of the time, taps, a build finishing now and then) and the music's fades,
// over the null device and over OpenAL Soft mixing into its null output. Steady frames must
// allocate nothing.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/assets/AssetRoot.hpp"
#include "platform/audio/Audio.hpp"
#include "platform/audio/OpenAlDevice.hpp"
#include "platform/log/Log.hpp"
#include "support/AllocCounter.hpp"

namespace {

struct Cues {
  eng::Cue delivery, tap, done, loop;
};

Cues Load() {
  eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
  eng::Audio::Reset();
  return {eng::Audio::Load("delivery", "sounds/delivery", {eng::AudioBus::Effects, 0.35f, 2, 0.25f}),
          eng::Audio::Load("tap", "sounds/tap", {eng::AudioBus::Effects, 0.6f, 2, 0.05f}),
          eng::Audio::Load("build_done", "sounds/build_done", {eng::AudioBus::Effects, 0.9f, 2, 0.1f}),
          eng::Audio::Load("site_loop", "sounds/site_loop", {eng::AudioBus::Music, 0.45f, 1, 0.0f})};
}

void Frame(const Cues& c, int frame) {
  eng::Audio::Play(c.delivery);
  if (frame % 20 == 0) eng::Audio::Play(c.tap);
  if (frame % 300 == 0) eng::Audio::Play(c.done);
  // The player flips the music now and then: a fade out, a pause, a fade in.
  if (frame % 600 == 0) eng::Audio::SetBusEnabled(eng::AudioBus::Music, (frame / 600) % 2 == 0);
  eng::Audio::Update(1.0f / 60.0f);
}

void RunFrames(benchmark::State& state) {
  const Cues c = Load();
  eng::Audio::PlayMusic(c.loop, 1.0f);
  int frame = 0;
  for (; frame < 1200; ++frame) Frame(c, frame);  // warm-up: every path once
  const auto allocs0 = benchsupport::AllocationCount();
  for (auto _ : state) Frame(c, ++frame);
  const double perFrame = static_cast<double>(benchsupport::AllocationCount() - allocs0) / static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] = perFrame;
  if (perFrame > 0.0) state.SkipWithError("the audio service allocates in steady frames");
}

void BM_AudioFrameNullDevice(benchmark::State& state) {
  eng::log::SetStderrEnabled(false);
  eng::Audio::UseDevice(nullptr);
  RunFrames(state);
}
BENCHMARK(BM_AudioFrameNullDevice);

void BM_AudioFrameOpenAl(benchmark::State& state) {
  eng::log::SetStderrEnabled(false);
  // OpenAL Soft's null output: the library mixes as for a sound card, on its own thread.
  setenv("ALSOFT_DRIVERS", "null", 0);
  if (!eng::UseSystemAudio()) {
    state.SkipWithError("OpenAL could not open its null output");
    return;
  }
  RunFrames(state);
  eng::Audio::UseDevice(nullptr);
}
BENCHMARK(BM_AudioFrameOpenAl);

}  // namespace

BENCHMARK_MAIN();
