#include "sim/SimRun.hpp"

#include <chrono>
#include <ctime>
#include <cmath>
#include <optional>

#include "core/GameStateMgr.hpp"
#include "game/Launch.hpp"
#include "platform/time/Time.hpp"
#include "sim/MaterialLedger.hpp"
#include "sim/MilestoneRecorder.hpp"
#include "sim/PlayerOps.hpp"
#include "sim/SimGame.hpp"
#include "sim/ResidentMemory.hpp"
#include "sim/SimPlayer.hpp"
#include "sim/SimProgress.hpp"

namespace cw {
namespace {

constexpr double kHour = 3600.0;

// AddressSanitizer keeps freed memory in quarantine, so resident size only grows under it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentSizeMeaningful = false;
#else
constexpr bool kResidentSizeMeaningful = true;
#endif

// Rounds to `unit` (a power of ten below one) without the binary fraction showing in the JSON.
double Round(double v, double unit) {
  const double scale = std::round(1.0 / unit);
  return std::round(v * scale) / scale;
}

// CPU time this thread has used, in milliseconds: frame costs that other processes on a shared
// machine do not inflate.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// A frame over this much CPU is a visible hitch on a phone at 60 frames a second.
constexpr double kHitchMs = 5.0;

}  // namespace

SimResult RunSimulation(const SimOptions& o) {
  SimResult result;
  auto player = MakeSimPlayer(o.player, o.seed);
  if (!player) {
    result.error = "unknown player '" + o.player + "'";
    return result;
  }
  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = ThreadCpuMs();
  SimGame game;
  if (!game.Start({o.workDir, o.dataDir, o.assets, o.seed}, &result.error)) return result;

  const double end = o.hours * kHour;
  PlayerOps ops;
  MilestoneRecorder recorder;
  FrameChecks checks;
  std::optional<MaterialLedger> ledger;
  SimProgress progress(end, o.progress);
  std::int64_t frames = 0;
  double startupMs = 0.0, startupCpuMs = 0.0;
  double worstFrameCpuMs = 0.0, worstFrameAt = 0.0;
  std::int64_t hitches = 0;
  std::int64_t rssHour = 0, heldHour = 0;
  double now = 0.0;
  bool bound = false;

  while (now < end) {
    if (o.stop && o.stop->load()) {
      result.error = "interrupted";
      return result;
    }
    const double frameStart = ThreadCpuMs();
    game.Frame();
    const double frameCpu = ThreadCpuMs() - frameStart;
    ++frames;
    now = game.Now();
    // Every frame after the first (the start-up) counts; the checks below are not the game's.
    if (bound) {
      if (frameCpu > worstFrameCpuMs) {
        worstFrameCpuMs = frameCpu;
        worstFrameAt = now;
      }
      if (frameCpu > kHitchMs) ++hitches;
    }
    if (!bound) {
      // The first frame starts the game; one that cannot play (tables missing or rejected, a
      // port missing) would otherwise "pass" every hour with nothing happening.
      if (Launch::HasInstance() && Launch::Instance().cannotPlay) {
        result.error = "the game cannot start: " + Launch::Instance().cannotPlayReason;
        return result;
      }
      startupMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
      startupCpuMs = ThreadCpuMs() - cpuStart;
      recorder.Bind(o.hours);
      checks.Bind();
      ledger.emplace();
      bound = true;
    }
    ledger->Update();
    if (o.check) {
      auto v = checks.Check(eng::Time::time, kSimFrameSeconds, ops.MaterialGrants());
      if (!v) v = FrameChecks::CheckMaterial(*ledger);
      if (v) {
        result.violation = std::move(v);
        result.summary["violation"] = {{"frame", frames}, {"t", Round(now, 0.001)}, {"rule", result.violation->rule},
                                       {"state", result.violation->state}};
        break;
      }
    }
    // The player sees the game once the main screen is up.
    if (GameStateMgr::Instance().curState == GameState::Main) {
      player->Update(now, ops);
      recorder.AfterFrame(now, ops, kSimFrameSeconds);
      if (double leave = player->LeaveFor(now); leave > 0.0) {
        leave = std::min(leave, end - now);
        recorder.Away(now, leave);
        game.Away(leave);
        now = game.Now();
      }
    }
    if (rssHour == 0 && now >= kHour) {
      rssHour = ResidentBytes();
      heldHour = recorder.HeldBytes();
    }
    progress.Update(now);
  }
  progress.Finish();
  recorder.Finish(now);
  const std::int64_t rssEnd = ResidentBytes();
  // The recorder's own timeline grows with the run; the check is about the game's memory.
  const std::int64_t heldGrowth = recorder.HeldBytes() - heldHour;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  game.Stop();

  // Memory: what the first hour settled on must hold to the end of a longer run.
  if (kResidentSizeMeaningful && o.check && !result.violation && rssHour > 0 && now > kHour) {
    // Only growth is a fault: memory handed back (the run idles while the player is away) is not.
    const double growth = static_cast<double>(rssEnd - rssHour - heldGrowth) / static_cast<double>(rssHour);
    if (growth >= kMemoryGrowthLimit)
      result.violation = Violation{"memory.growth", "resident " + std::to_string(rssHour / 1024) + " KiB after the first hour, " +
                                                        std::to_string(rssEnd / 1024) + " KiB at the end, " +
                                                        std::to_string(heldGrowth / 1024) + " KiB of it the report's timeline"};
    if (result.violation)
      result.summary["violation"] = {{"frame", frames}, {"t", Round(now, 0.001)}, {"rule", result.violation->rule},
                                     {"state", result.violation->state}};
  }

  auto& s = result.summary;
  s["player"] = o.player;
  s["seed"] = o.seed;
  s["hours"] = o.hours;
  s["frames"] = frames;
  s["checked"] = o.check;
  s["milestones"] = recorder.MilestonesJson();
  nlohmann::ordered_json gaps = nlohmann::ordered_json::array();
  for (const auto& [at, length] : recorder.Gaps()) gaps.push_back({at, length});
  s["first_hour"] = {{"longest_gap", Round(recorder.LongestGap(), 0.01)},
                     {"longest_gap_at", Round(recorder.LongestGapAt(), 0.01)},
                     {"gaps", gaps}};
  s["taps"] = ops.Taps();
  s["offline"] = {{"absences", recorder.Absences()}, {"seconds", Round(recorder.AwaySeconds(), 0.01)}};
  s["worker_utilisation"] = {{"run", Round(recorder.Utilisation(), 0.001)},
                             {"first_hour", Round(recorder.FirstHourUtilisation(), 0.001)}};
  s["material"] = {{"taken_from_points", ledger ? ledger->Taken() : 0}, {"delivered", ledger ? ledger->Delivered() : 0}};
  nlohmann::ordered_json rewards = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < ops.RewardsTaken().size(); ++i)
    if (ops.RewardsTaken()[i] > 0) rewards[std::string(EnumName(static_cast<ADRewardType>(i)))] = ops.RewardsTaken()[i];
  s["rewards_taken"] = rewards;
  // Per hour of the run: what the player did, how long it waited for its own next move, and the
  // advertisements shown (interstitials and rewarded ones by kind).
  nlohmann::ordered_json perHour = nlohmann::ordered_json::object();
  perHour["moves"] = recorder.MovesPerHour();
  nlohmann::ordered_json waits = nlohmann::ordered_json::array();
  for (double w : recorder.LongestOwnWaitPerHour()) waits.push_back(Round(w, 0.01));
  perHour["longest_own_wait"] = waits;
  perHour["interstitials"] = recorder.InterstitialsPerHour();
  nlohmann::ordered_json rewarded = nlohmann::ordered_json::object();
  for (std::size_t k = 0; k < MilestoneRecorder::kRewardKinds; ++k) {
    nlohmann::ordered_json counts = nlohmann::ordered_json::array();
    int total = 0;
    for (const auto& hour : recorder.RewardedPerHour()) {
      counts.push_back(hour[k]);
      total += hour[k];
    }
    if (total > 0) rewarded[std::string(EnumName(static_cast<ADRewardType>(k)))] = counts;
  }
  perHour["rewarded"] = rewarded;
  s["per_hour"] = perHour;
  const double crewTime = recorder.WorkerFacilitySeconds() + recorder.WorkerCarSeconds() + recorder.WorkerIdleSeconds();
  const auto share = [](double part, double whole) { return whole > 0 ? Round(part / whole, 0.001) : 0.0; };
  s["worker_time"] = {{"facility", share(recorder.WorkerFacilitySeconds(), crewTime)},
                      {"car", share(recorder.WorkerCarSeconds(), crewTime)},
                      {"idle", share(recorder.WorkerIdleSeconds(), crewTime)}};
  s["stock"] = {{"metal_empty_share", share(recorder.MetalEmptySeconds(), recorder.InGameSeconds())},
                {"glass_empty_share", share(recorder.GlassEmptySeconds(), recorder.InGameSeconds())}};
  // Keep the violation last, after the figures that led to it.
  if (s.contains("violation")) {
    auto v = s["violation"];
    s.erase("violation");
    s["violation"] = v;
  }
  result.timeline = recorder.TimelineCsv();

  result.perf = {{"wall_seconds", Round(wall, 0.001)},
                 {"frames", frames},
                 {"sim_seconds_per_wall_second", wall > 0 ? Round(now / wall, 0.1) : 0.0},
                 {"microseconds_per_frame", frames ? Round(wall * 1e6 / static_cast<double>(frames), 0.01) : 0.0},
                 {"startup_to_first_frame_ms", Round(startupMs, 0.01)},
                 {"startup_to_first_frame_cpu_ms", Round(startupCpuMs, 0.01)},
                 {"worst_frame_cpu_ms", Round(worstFrameCpuMs, 0.001)},
                 {"worst_frame_at_seconds", Round(worstFrameAt, 0.01)},
                 {"frames_over_5ms_cpu", hitches},
                 {"resident_after_first_hour_bytes", rssHour},
                 {"resident_at_end_bytes", rssEnd},
                 {"timeline_growth_after_first_hour_bytes", rssHour > 0 ? heldGrowth : 0},
                 {"peak_resident_bytes", PeakResidentBytes()}};
  return result;
}

}  // namespace cw
