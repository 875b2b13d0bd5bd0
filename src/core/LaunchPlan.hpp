#pragma once
// What start-up runs, handed to Launch by the layer that knows every manager (the game session).
// Core cannot name the managers above it, so the order is data: the session registers the plan
// before the first frame, Launch walks it.
#include <span>
#include <string>
#include <string_view>

namespace cw {

struct LaunchStep {
  std::string_view name;  // for logs and tests: "FacilityMgr.Init"
  void (*run)();
};

struct LaunchPlan {
  /// Loads the design tables; every manager's Init may read them. Null: nothing to load.
  void (*loadTables)() = nullptr;
  /// After loadTables: "" when the tables make a game, else which are missing, empty or rejected
  /// (and why). A game without them never starts (nothing initialised, nothing saved). Null: not
  /// checked.
  std::string (*tablesProblem)() = nullptr;
  /// Manager initialisation, strictly in this order.
  std::span<const LaunchStep> init;
  /// Per-frame manager updates, strictly in this order.
  std::span<const LaunchStep> frame;
  /// The offline tracker, told when focus changes and at quit (true: the player leaves).
  void (*offlinePause)(bool pause) = nullptr;
};

/// Replaces the plan Launch walks from its next first-frame hook on. The plan's lists must
/// outlive every Launch (static tables).
void SetLaunchPlan(const LaunchPlan& plan);
/// The registered plan; empty (nothing to run) until SetLaunchPlan.
const LaunchPlan& CurrentLaunchPlan();

}  // namespace cw
