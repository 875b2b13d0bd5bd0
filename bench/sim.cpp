// The simulation as the game's speed budget: the whole headless game on the shipped tables with
// a simulated player, as `carworks sim` plays it. Frames are measured once four hours of play have
// grown the crew to its full size (9 workers, 10 with the hired one) and filled the eight parking
// places, reporting simulated seconds per wall second and heap allocations per frame (target: 0). Start-up to the first frame and peak memory come from
// `carworks sim` (perf.json).
//
// The instruction budget of a steady frame is checked under callgrind, which would take many
// minutes to play the four hours. So the steady run can leave its game behind
// (CW_SIM_KEEP_SAVE=DIR writes DIR/data/save.db), and BM_SimContinuedFrame plays on from it
// (CW_SIM_CONTINUE=DIR/data): five minutes of play get the crew walking again, then a fixed number
// of frames is measured, the only ones callgrind instruments (bench/steady_budget.py).
#include <benchmark/benchmark.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <cstdlib>
#include <memory>
#include <string>

#include "sim/PlayerOps.hpp"
#include "sim/ResidentMemory.hpp"
#include "sim/SimGame.hpp"
#include "sim/SimPlayer.hpp"
#include "support/AllocCounter.hpp"

namespace {

constexpr int kWarmUpFrames = 4 * 60 * 60 * 60;
// Measured steady frames: the ten minutes of play the allocation budget needs for a rate.
constexpr int kSteadyFrames = static_cast<int>(benchsupport::kBudgetMinFrames);
// A continued game: five minutes for the crew to take its errands again after the restart (and
// for the templates it meets first to load), then the measured frames (a minute of play).
constexpr int kContinueWarmUpFrames = 5 * 60 * 60;
constexpr int kContinueMeasuredFrames = 60 * 60;

const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// One measured frame, kept out of line so a profiler can count exactly these:
//   valgrind --tool=callgrind --instr-atstart=no --toggle-collect='*MeasuredFrame*'
//       bench_sim --benchmark_filter=eager
// (the measured loops switch the instrumentation on, so the warm-up runs at a fifth of full speed
// instead of a fiftieth: about a minute).
[[gnu::noinline]] void MeasuredFrame(cw::SimGame& game, cw::SimPlayer& player, cw::PlayerOps& ops) {
  game.Frame();
  player.Update(game.Now(), ops);
}

void BM_SimSteadyFrame(benchmark::State& state, const char* playerName) {
  cw::SimGame game;
  std::string error;
  const char* keep = Env("CW_SIM_KEEP_SAVE");
  if (!game.Start({keep ? keep : "", "", CW_ASSETS_DIR, 1}, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto player = cw::MakeSimPlayer(playerName, 1);
  cw::PlayerOps ops;
  for (int i = 0; i < kWarmUpFrames; ++i) {
    game.Frame();
    player->Update(game.Now(), ops);
  }
  const std::uint64_t allocBefore = benchsupport::AllocationCount();
  const std::uint64_t sqliteBefore = benchsupport::SqliteAllocationCount();
  std::int64_t frames = 0;
  benchsupport::TraceAllocations(true);
  CALLGRIND_START_INSTRUMENTATION;
  for (auto _ : state) {
    MeasuredFrame(game, *player, ops);
    ++frames;
  }
  CALLGRIND_STOP_INSTRUMENTATION;
  benchsupport::TraceAllocations(false);
  const auto allocs = static_cast<double>(benchsupport::AllocationCount() - allocBefore);
  const double perFrame = frames ? allocs / static_cast<double>(frames) : 0.0;
  state.counters["allocs_per_frame"] = perFrame;
  const double sqlitePerFrame =
      frames ? static_cast<double>(benchsupport::SqliteAllocationCount() - sqliteBefore) / static_cast<double>(frames) : 0.0;
  state.counters["sqlite_allocs_per_frame"] = sqlitePerFrame;
  // Google Benchmark first probes with a handful of iterations: too few frames for a rate.
  if (frames >= benchsupport::kBudgetMinFrames && perFrame > benchsupport::kSimFrameAllocBudget) state.SkipWithError("steady frames allocate above their budget");
  if (sqlitePerFrame > benchsupport::kSqliteFrameAllocBudget) state.SkipWithError("SQLite asks the system heap in steady frames");
  // Each frame is 1/60 s of play.
  state.counters["sim_s_per_s"] = benchmark::Counter(static_cast<double>(frames) / 60.0, benchmark::Counter::kIsRate);
  state.counters["resident_MiB"] = static_cast<double>(cw::ResidentBytes()) / (1024.0 * 1024.0);
}
// eager: the full factory with rewards running (10 workers with the hired one, an offer taken
// about every minute, instant completion as often as its pace allows); idle: the same factory
// without advertisements.
// A fixed count of frames, not a minimum time: one call plays the four hours once (a timed run
// calls again for each trial), every run measures the same frames, and the game left behind is
// the same on every machine.
BENCHMARK_CAPTURE(BM_SimSteadyFrame, eager, "eager")->Unit(benchmark::kMicrosecond)->Iterations(kSteadyFrames);
BENCHMARK_CAPTURE(BM_SimSteadyFrame, idle, "idle")->Unit(benchmark::kMicrosecond)->Iterations(kSteadyFrames);

// The eager player's game continued from a steady run's save (CW_SIM_CONTINUE): the measured
// frames are instrumented under `valgrind --tool=callgrind --instr-atstart=no`, and only those.
void BM_SimContinuedFrame(benchmark::State& state) {
  const char* from = Env("CW_SIM_CONTINUE");
  if (!from) {
    state.SkipWithError("CW_SIM_CONTINUE names no saved game to continue");
    return;
  }
  cw::SimGame game;
  std::string error;
  if (!game.Start({"", from, CW_ASSETS_DIR, 1}, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto player = cw::MakeSimPlayer("eager", 1);
  cw::PlayerOps ops;
  for (int i = 0; i < kContinueWarmUpFrames; ++i) {
    game.Frame();
    player->Update(game.Now(), ops);
  }
  CALLGRIND_START_INSTRUMENTATION;
  for (auto _ : state) MeasuredFrame(game, *player, ops);
  CALLGRIND_STOP_INSTRUMENTATION;
}
BENCHMARK(BM_SimContinuedFrame)->Unit(benchmark::kMicrosecond)->Iterations(kContinueMeasuredFrames);

}  // namespace

BENCHMARK_MAIN();
