#pragma once
// Turns a tap on its object's collider into a callback; the reward characters are tapped this way.
#include <functional>

#include "platform/physics/Physics.hpp"

namespace cw {

/// A tap is a press and a release on the same collider of this node (the engine's SceneTaps). The
/// node needs a BoxCollider to be hit.
class ClickProxy : public eng::ComponentOf<ClickProxy, eng::TapReceiver> {
 public:
  /// What a tap runs; may be empty, then taps are ignored. Set by the owner; a template copy
  /// starts with the template's (normally empty) callback.
  std::function<void()> ClickEvent;

  std::string_view TypeName() const override { return "ClickProxy"; }
  void OnTap() override {
    if (ClickEvent) ClickEvent();
  }
};

/// Registers the three scene behaviours with the prefab loader (idempotent), so templates can
/// carry them.
void RegisterSceneProxies();

}  // namespace cw
