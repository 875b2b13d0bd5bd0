#pragma once
// The game's start-up plan: which managers start-up initialises and updates, and in which order
// (game/LaunchPlan.hpp declares the steps, LaunchOrder.cpp gives each its work). Launch walks it.
#include <initializer_list>
#include <span>
#include <string_view>

#include "game/LaunchPlan.hpp"

namespace cw {

/// Manager initialisation, strictly in this order.
std::span<const LaunchStep> InitOrder();
/// Per-frame manager updates, strictly in this order.
std::span<const LaunchStep> FrameOrder();
/// The tables, both lists and the offline tracker, as Launch takes them.
LaunchPlan StartUpPlan();
/// Runs, in the game's order, only the init steps of the named managers ("FacilityMgr" runs
/// "FacilityMgr.Init"): for fixtures and benchmarks that need some managers without the scene.
/// Returns false, running nothing, when a name is in no step.
bool InitManagers(std::initializer_list<std::string_view> managers);

}  // namespace cw
