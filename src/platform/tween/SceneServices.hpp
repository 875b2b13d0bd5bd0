#pragma once
// Hooks the engine's per-frame services (crowd, tweens, animators, effect clocks) into the current
// scene in one fixed order, and tells each service when the scene it served was replaced.
#include <cstdint>

namespace eng {

/// The per-frame services run in FramePhase::AfterUpdate (after every behaviour's Update, before
/// LateUpdate and the renderer), always in this order:
///   1. navigation crowd (agents move and write their nodes),
///   2. tweens,
///   3. animators (clip poses of child nodes),
///   4. particle-effect play clocks.
/// A service calls Ensure() on every public entry point; the first call on a new scene registers
/// all four steps at once, so the order never depends on which service was used first, and sizes
/// the tween pool, so that the scene's frames do not allocate for it.
class SceneServices {
 public:
  /// Registers the steps on Scene::Current() if they are not registered there yet.
  static void Ensure();
  /// Changes every time Ensure() hooks a new scene. A service keeps the value it last saw and
  /// drops its state (agents, tweens, ...) when it differs: that state belonged to the old scene.
  static std::uint64_t Generation();
};

}  // namespace eng
