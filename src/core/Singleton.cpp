/*
 * Keeps the list of singleton destroyers and runs it backwards on reset.
 */
#include "core/Singleton.hpp"

#include <vector>

namespace cw {
namespace {
std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}
}  // namespace

void detail::RegisterSingletonReset(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void ResetSingletons() {
  // Moved out before the loop, so a destructor that creates a singleton registers it for the next
  // reset without disturbing this iteration.
  auto resets = std::move(Resets());
  Resets().clear();
  for (auto it = resets.rbegin(); it != resets.rend(); ++it) (*it)();
}

}  // namespace cw
