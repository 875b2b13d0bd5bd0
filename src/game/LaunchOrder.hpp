#pragma once
// The one list of which managers start-up initialises and updates, and in which order. New
// managers join by adding their line in LaunchOrder.cpp; Launch walks the lists.
#include <span>

#include "core/LaunchPlan.hpp"

namespace cw {

/// Manager initialisation, strictly in this order.
std::span<const LaunchStep> InitOrder();
/// Per-frame manager updates, strictly in this order.
std::span<const LaunchStep> FrameOrder();
/// The tables, both lists and the offline tracker, as Launch takes them.
LaunchPlan StartUpPlan();

}  // namespace cw
