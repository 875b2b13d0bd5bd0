#pragma once
// Box colliders, ray casts against them, and taps on scene objects: a press and a release on the
// same collider runs the tap receivers of that collider's node.
#include <glm/glm.hpp>

#include "platform/camera/Camera.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/scene/Component.hpp"

namespace eng {

/// An oriented box on its node: `center` and `size` in the node's local space (so the node's
/// rotation and scale apply). Only enabled colliders on active nodes are hit.
class BoxCollider : public ComponentOf<BoxCollider, Behaviour> {
 public:
  std::string_view TypeName() const override { return "BoxCollider"; }
  void Load(PrefabFields& fields) override;
  void OnEnable() override;
  void OnDisable() override;

  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};  ///< each component >= 0

  /// Distance along `ray` to the box's surface (0 when the origin is inside), or a negative
  /// value when the ray misses.
  float Intersect(const Ray& ray) const;

 private:
  bool listed_ = false;
};

struct RaycastHit {
  BoxCollider* collider = nullptr;
  glm::vec3 point{0.0f};  ///< world point where the ray enters the box
  float distance = 0.0f;  ///< from the ray's origin, in world units
};

class Physics {
 public:
  /// The nearest collider that `ray` hits within `maxDistance` (world units). Ties go to the
  /// collider enabled first.
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f);
};

/// Receives taps on its node's collider. Derive from it (as a behaviour) and override OnTap; it
/// runs only while the receiver is enabled and its node active.
class TapReceiver : public Behaviour {
 public:
  virtual void OnTap() = 0;
};

/// The scene's tap consumer in the pointer chain (PointerRouter::kScene, after the interface).
/// A press takes the gesture when it lands on a collider seen by the main camera; the release
/// runs OnTap on every enabled TapReceiver of that collider's node, but only when it lands on the
/// same collider (a press on one object and a release on another does nothing).
class SceneTaps : public PointerConsumer {
 public:
  /// Puts the consumer into the pointer chain (idempotent). Enabling a collider does it too.
  static void Install();
  /// The collider under a screen point for the main camera, or null.
  static BoxCollider* ColliderAt(const glm::vec2& screen);

  bool OnPress(const PointerEvent& e) override;
  void OnRelease(const PointerEvent& e) override;
  void OnCancel() override;
};

}  // namespace eng
