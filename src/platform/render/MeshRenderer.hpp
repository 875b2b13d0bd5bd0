#pragma once
// Scene meshes and their light. A mesh renderer draws one built-in shape in one colour, plus
// optional parts (more shapes placed relative to the node) so a prefab can build a simple
// compound model - a truck, a press, a car body - without a model file.
#include <glm/glm.hpp>

#include <optional>
#include <vector>

#include "platform/render/Primitives.hpp"
#include "platform/scene/Component.hpp"

namespace eng {

/// One extra shape of a compound mesh, placed in the node's local space.
struct MeshPart {
  MeshShape shape = MeshShape::Box;
  glm::vec3 position{0.0f};
  glm::vec3 rotation{0.0f};  // Euler degrees, as node rotations
  glm::vec3 scale{1.0f};
  glm::vec4 color{1.0f};
  glm::mat4 local{1.0f};  // computed from the three above by SetPlacement / loading
  void UpdateLocal();
};

class MeshRenderer : public ComponentOf<MeshRenderer> {
 public:
  MeshRenderer();
  MeshRenderer(const MeshRenderer& other);
  ~MeshRenderer() override;
  std::string_view TypeName() const override { return "MeshRenderer"; }
  void Load(PrefabFields& fields) override;

  /// The node's own shape; none draws only the parts.
  std::optional<MeshShape> shape = MeshShape::Box;
  /// Colour of the own shape (linear 0..1 RGB; opaque).
  glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
  std::vector<MeshPart> parts;
  /// Hidden renderers are skipped (the node stays active).
  bool visible = true;

  /// Every mesh renderer that exists (templates included), unordered.
  static const std::vector<MeshRenderer*>& All();

 private:
  std::size_t index_ = 0;  // place in All(), for constant-time removal
};

/// The scene's sun: light travels along the node's forward axis (+Z). The first active light in
/// the scene is used; without one a default light from the upper left front is used.
class DirectionalLight : public ComponentOf<DirectionalLight> {
 public:
  DirectionalLight();
  DirectionalLight(const DirectionalLight& other);
  ~DirectionalLight() override;
  /// Every light that exists (templates included), in creation order.
  static const std::vector<DirectionalLight*>& All();
  std::string_view TypeName() const override { return "Light"; }
  void Load(PrefabFields& fields) override;

  glm::vec3 color{1.0f, 0.97f, 0.92f};
  /// Multiplier of `color` (>= 0).
  float intensity = 0.75f;
  /// Light reaching every surface regardless of direction.
  glm::vec3 ambient{0.45f, 0.47f, 0.52f};
};

}  // namespace eng
