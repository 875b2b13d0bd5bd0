#pragma once
// One simulated play-through in this process: the game started headless as the window starts it,
// fixed 1/60 s frames as fast as the machine allows, a simulated player, the milestone recorder,
// and, when asked, the rule checks after every frame. The game's singletons live once per
// process, so several runs take several processes (SimCommand).
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "sim/FrameChecks.hpp"

namespace cw {

struct SimOptions {
  double hours = 1.0;
  std::string player = "eager";
  std::uint64_t seed = 1;
  bool check = false;
  std::string assets;
  /// A data directory whose save the run continues from; its store is copied, never changed.
  std::string dataDir;
  /// Where the run keeps its own store and log; empty: a temporary directory, removed after.
  std::string workDir;
  bool progress = true;
  /// Set (from a signal handler) to end the run early: it stops after the current frame and
  /// returns the error "interrupted", its temporary directory removed. Null: never.
  const std::atomic<bool>* stop = nullptr;
};

/// Memory may not grow by this share between the first simulated hour and the end.
inline constexpr double kMemoryGrowthLimit = 0.05;

struct SimResult {
  /// Everything that depends only on the game, the player and the seed (summary.json).
  nlohmann::ordered_json summary;
  /// One row per simulated second in which anything changed (timeline.csv).
  std::string timeline;
  /// Machine figures: speed, start-up, memory (perf.json); they differ between machines and runs.
  nlohmann::ordered_json perf;
  std::optional<Violation> violation;
  std::string error;  // set when the run could not start (unknown player, bad store)
  bool ok() const { return error.empty() && !violation; }
};

SimResult RunSimulation(const SimOptions& options);

}  // namespace cw
