// The simulation as the game's speed budget: the whole headless game on the shipped tables with
// a simulated player, as `carworks sim` plays it. Frames are measured once four hours of play have
// grown the crew to its full size (9 workers, 10 with the hired one) and filled the eight parking
// places, reporting simulated seconds per wall second and heap allocations per frame (target: 0). Start-up to the first frame and peak memory come from
// `carworks sim` (perf.json).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "sim/PlayerOps.hpp"
#include "sim/ResidentMemory.hpp"
#include "sim/SimGame.hpp"
#include "sim/SimPlayer.hpp"
#include "support/AllocCounter.hpp"

namespace {

constexpr int kWarmUpFrames = 4 * 60 * 60 * 60;

// One measured frame, kept out of line so a profiler can count exactly these:
//   valgrind --tool=callgrind --toggle-collect='*MeasuredFrame*' bench_sim --benchmark_min_time=0.05
[[gnu::noinline]] void MeasuredFrame(cw::SimGame& game, cw::SimPlayer& player, cw::PlayerOps& ops) {
  game.Frame();
  player.Update(game.Now(), ops);
}

void BM_SimSteadyFrame(benchmark::State& state, const char* playerName) {
  cw::SimGame game;
  std::string error;
  if (!game.Start({"", "", CW_ASSETS_DIR, 1}, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto player = cw::MakeSimPlayer(playerName, 1);
  cw::PlayerOps ops;
  auto step = [&] {
    game.Frame();
    player->Update(game.Now(), ops);
  };
  for (int i = 0; i < kWarmUpFrames; ++i) step();
  const std::uint64_t allocBefore = benchsupport::AllocationCount();
  const std::uint64_t sqliteBefore = benchsupport::SqliteAllocationCount();
  std::int64_t frames = 0;
  benchsupport::TraceAllocations(true);
  for (auto _ : state) {
    MeasuredFrame(game, *player, ops);
    ++frames;
  }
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
BENCHMARK_CAPTURE(BM_SimSteadyFrame, eager, "eager")->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_SimSteadyFrame, idle, "idle")->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
