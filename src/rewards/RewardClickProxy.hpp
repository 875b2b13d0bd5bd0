#pragma once
// Turns a tap on a reward character's collider into a callback (the engine's scene taps: a press
// and a release on the same collider of this node).
#include <functional>
#include <string_view>

#include "platform/physics/Physics.hpp"

namespace cw {

class RewardClickProxy : public eng::ComponentOf<RewardClickProxy, eng::TapReceiver> {
 public:
  /// What a tap runs; empty: taps are ignored.
  std::function<void()> ClickEvent;

  std::string_view TypeName() const override { return "RewardClickProxy"; }
  void OnTap() override {
    if (ClickEvent) ClickEvent();
  }
};

}  // namespace cw
