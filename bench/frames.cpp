// Frame costs as a player meets them: a simulated player's session played as `carworks sim`
// plays it, each frame timed in this thread's CPU, so the hitches (the worst frame after
// start-up, frames over 2 and 5 ms) and the start-up itself have budgets a regression fails.
//
// To see what a hitch is made of, run once to list the worst frames, then replay the same
// session (the simulation is deterministic) with those frames routed through ProfiledFrame:
//   bench_frames --benchmark_filter=WorstFrame/eager
//   CW_PROFILE_FRAMES=71234,80011 valgrind --tool=callgrind --toggle-collect='*ProfiledFrame*'
//       bench_frames --benchmark_filter=WorstFrame/eager
// Frames whose CPU is kernel time (a save store checkpoint's sync) show in
//   perf record -k CLOCK_MONOTONIC -e cpu-clock:u, between the monotonic stamps printed here.
// CW_FRAMES_HOURS=H plays H hours instead of the CI's short session.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/GameStateMgr.hpp"
#include "sim/PlayerOps.hpp"
#include "sim/SimGame.hpp"
#include "sim/SimPlayer.hpp"

namespace {

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Budgets, thread CPU on this machine class. The targets are 2 ms for the worst frame after
// start-up and 15 ms to the first frame; the budgets leave room for a slower or busier CI machine,
// so they catch a regression (a rebuild or a copy back in one frame), not the neighbours. Start-up
// takes 10-16 ms here in-process (the fastest of eight, idle to heavily loaded machine); decoding
// the interface atlas in it again, or the parked cars' copies, adds 5-10 ms.
constexpr double kWorstFrameBudgetMs = 4.0;
// Frames once the main screen is up (the loading screen's frames build the site's navigation
// tiles): deliveries, unlocks, the showcase, parking and the save store's log copies. This one
// is the target itself: such frames cost 0.4-0.7 ms here, so only a hitch back in play fails it.
constexpr double kWorstPlayFrameBudgetMs = 2.0;
constexpr double kStartupBudgetMs = 20.0;
// Frames over this are hitches a phone shows at 60 frames a second.
constexpr double kHitchMs = 5.0;

// The session the CI plays, for each simulated player: for the eager one the first car (done at
// about 18 minutes), its showcase and parking, and the facility unlocks on the way; on a save
// store file as the game's, so its log fills and is copied back over and over.
constexpr double kDefaultHours = 0.4;

double HoursToPlay() {
  const char* h = std::getenv("CW_FRAMES_HOURS");
  return h ? std::max(0.01, std::atof(h)) : kDefaultHours;
}

std::set<long> FramesToProfile() {
  std::set<long> frames;
  if (const char* list = std::getenv("CW_PROFILE_FRAMES")) {
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) frames.insert(std::atol(item.c_str()));
  }
  return frames;
}

// The frames a profiler should count (callgrind --toggle-collect='*ProfiledFrame*').
[[gnu::noinline]] void ProfiledFrame(cw::SimGame& game) { game.Frame(); }

struct Frame {
  double cpuMs = 0.0;
  long index = 0;
  double at = 0.0;       // simulated seconds
  double startedAt = 0;  // CLOCK_MONOTONIC seconds, to find the frame in `perf record -k CLOCK_MONOTONIC`
};

double MonotonicSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Plays `hours` of `playerName` (as the simulation does: the player acts once the main screen is up,
// and time away passes at once). Fills the worst frames after start-up, worst first.
bool PlaySession(const char* playerName, double hours, double& startupMs, std::vector<Frame>& worst, double& worstPlayMs, long& over2,
                 long& over5, std::string& error) {
  const std::set<long> profiled = FramesToProfile();
  const double cpuStart = ThreadCpuMs();
  cw::SimGame game;
  if (!game.Start({"", "", CW_ASSETS_DIR, 1}, &error)) return false;
  auto player = cw::MakeSimPlayer(playerName, 1);
  cw::PlayerOps ops;
  const double end = hours * 3600.0;
  constexpr std::size_t kKept = 8;
  worst.clear();
  over2 = over5 = 0;
  worstPlayMs = 0.0;
  bool playing = false;
  for (long index = 0; game.Now() < end; ++index) {
    const double startedAt = MonotonicSeconds();
    const double before = ThreadCpuMs();
    if (profiled.count(index))
      ProfiledFrame(game);
    else
      game.Frame();
    const double cpu = ThreadCpuMs() - before;
    if (index == 0) {
      startupMs = ThreadCpuMs() - cpuStart;
    } else {
      over2 += cpu > 2.0;
      over5 += cpu > kHitchMs;
      if (playing) worstPlayMs = std::max(worstPlayMs, cpu);
      if (worst.size() < kKept || cpu > worst.back().cpuMs) {
        if (worst.size() == kKept) worst.pop_back();
        const Frame f{cpu, index, game.Now(), startedAt};
        worst.insert(std::upper_bound(worst.begin(), worst.end(), f, [](const Frame& a, const Frame& b) { return a.cpuMs > b.cpuMs; }), f);
      }
    }
    if (cw::GameStateMgr::Instance().curState == cw::GameState::Main) {
      playing = true;
      player->Update(game.Now(), ops);
      if (const double leave = player->LeaveFor(game.Now()); leave > 0.0) game.Away(std::min(leave, end - game.Now()));
    }
  }
  return true;
}

// The worst frame after start-up over the session, against its budget.
void BM_WorstFrame(benchmark::State& state, const char* playerName) {
  const double hours = HoursToPlay();
  double startupMs = 0.0;
  std::vector<Frame> worst;
  double worstPlayMs = 0.0;
  long over2 = 0, over5 = 0;
  for (auto _ : state) {
    std::string error;
    if (!PlaySession(playerName, hours, startupMs, worst, worstPlayMs, over2, over5, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  const double worstMs = worst.empty() ? 0.0 : worst.front().cpuMs;
  state.counters["worst_frame_ms"] = worstMs;
  state.counters["worst_play_frame_ms"] = worstPlayMs;
  state.counters["frames_over_2ms"] = static_cast<double>(over2);
  state.counters["frames_over_5ms"] = static_cast<double>(over5);
  state.counters["startup_ms"] = startupMs;
  for (const Frame& f : worst) 
    std::fprintf(stderr, "frame %ld at %.2f s: %.3f ms (monotonic %.6f)\n", f.index, f.at, f.cpuMs, f.startedAt);
  if (worstMs > kWorstFrameBudgetMs) state.SkipWithError("a frame after start-up costs more than its budget");
  else if (worstPlayMs > kWorstPlayFrameBudgetMs) state.SkipWithError("a frame of play costs more than its budget");
}
BENCHMARK_CAPTURE(BM_WorstFrame, eager, "eager")->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_WorstFrame, idle, "idle")->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_WorstFrame, casual, "casual")->Unit(benchmark::kSecond)->Iterations(1);

// Start-up to the first frame: the session made and started, the first frame played. The fastest
// of the repetitions is held against the budget (the others measure the machine).
void BM_StartupToFirstFrame(benchmark::State& state) {
  double fastest = 1e9;
  for (auto _ : state) {
    const double before = ThreadCpuMs();
    cw::SimGame game;
    std::string error;
    if (!game.Start({"", "", CW_ASSETS_DIR, 1}, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    game.Frame();
    fastest = std::min(fastest, ThreadCpuMs() - before);
    state.PauseTiming();
    game.Stop();
    state.ResumeTiming();
  }
  state.counters["fastest_cpu_ms"] = fastest;
  if (fastest > kStartupBudgetMs) state.SkipWithError("start-up to the first frame costs more than its budget");
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

BENCHMARK_MAIN();
