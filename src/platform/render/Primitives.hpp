#pragma once
// The built-in meshes, generated once as flat triangle lists (position + normal). Every shape
// fits the unit cube centred on the origin ([-0.5, 0.5] on each axis) except the plane, a 1 x 1
// square in the XZ plane at y = 0 facing +Y. Round shapes are deliberately low-poly.
#include <glm/glm.hpp>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace eng {

enum class MeshShape { Box, Cylinder, Sphere, Capsule, Cone, Plane };
inline constexpr std::size_t kMeshShapeCount = 6;

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
};

/// The shape's triangles (3 vertices each), generated on first use.
const std::vector<MeshVertex>& PrimitiveVertices(MeshShape shape);
/// "box", "cylinder", "sphere", "capsule", "cone", "plane".
std::optional<MeshShape> ParseMeshShape(std::string_view name);
std::string_view MeshShapeName(MeshShape shape);

}  // namespace eng
