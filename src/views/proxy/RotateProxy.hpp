#pragma once
// Spins its node at a constant rate (fans, turntables, wheels), set on the scene template.
#include <glm/glm.hpp>

#include "platform/scene/Component.hpp"

namespace cw {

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

}  // namespace cw
