#pragma once
// The one list of which managers start-up initialises and updates, and in which order. New
// managers join by adding their line in LaunchOrder.cpp; the start-up behaviour walks the lists.
#include <span>
#include <string_view>

namespace cw {

struct LaunchStep {
  std::string_view name;  // for logs and tests: "FacilityMgr.Init"
  void (*run)();
};

/// Loads the design tables; every manager's Init may read them.
void LoadReferenceTables();
/// Manager initialisation, strictly in this order.
std::span<const LaunchStep> InitOrder();
/// Per-frame manager updates, strictly in this order.
std::span<const LaunchStep> FrameOrder();

}  // namespace cw
