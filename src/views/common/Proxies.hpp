#pragma once
// The small scene behaviours templates and code attach to scene objects: facing the camera,
// spinning, and turning a tap into a callback.
#include <glm/glm.hpp>

#include <functional>

#include "platform/physics/Physics.hpp"
#include "platform/scene/Component.hpp"
#include "platform/scene/Node.hpp"

namespace cw {

/// Keeps a flat scene element (a label, a backdrop) turned the way the camera is turned, so it
/// always faces the player. Acts in LateUpdate, after every behaviour's Update and after the
/// tweens, so a camera moved in the same frame is matched in that frame. Without a camera
/// (none registered yet) it does nothing.
class LookAtCameraProxy : public eng::ComponentOf<LookAtCameraProxy, eng::Behaviour> {
 public:
  /// The camera node every proxy follows; the camera manager sets it at start-up.
  static void SetCamera(eng::Node* camera);
  static eng::Node* Camera();

  std::string_view TypeName() const override { return "LookAtCameraProxy"; }
  void LateUpdate() override;
};

/// Spins its node at a constant rate (fans, turntables, wheels), set on the scene template.
/// Every frame the node turns about its own x, y and z axes by `speed` x the frame time, so the
/// rate does not depend on the frame rate.
class RotateProxy : public eng::ComponentOf<RotateProxy, eng::Behaviour> {
 public:
  /// Degrees per second about the node's own x, y and z axes (any sign; 0 stands still).
  glm::vec3 speed{0.0f};

  std::string_view TypeName() const override { return "RotateProxy"; }
  /// Prefab field: "speed" [x, y, z].
  void Load(eng::PrefabFields& fields) override;
  void Update() override;
};

/// Turns a tap on its object's collider into a callback; the reward characters are tapped this
/// way. A tap is a press and a release on the same collider of this node (the engine's
/// SceneTaps); the node needs a BoxCollider to be hit.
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

/// Registers the three behaviours with the prefab loader (idempotent), so templates can carry
/// them.
void RegisterSceneProxies();

}  // namespace cw
