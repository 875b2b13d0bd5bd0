/*
 * Builds the built-in shapes as plain triangle lists with no index buffer, so a corner shared by
 * several triangles is stored once for each of them. The shape builders append to a vector through
 * Tri, which takes a normal per corner for smooth sides, or through FlatTri and FlatQuad, which
 * derive one normal per triangle for hard faces. PrimitiveVertices runs the builders on its first
 * call and keeps the results. The enum, the builder list and the name table are tied together only
 * by position, so a new shape has to take the same place in all three.
 */
#include "platform/render/Primitives.hpp"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace eng {
namespace {
constexpr int kSegments = 16;  // around round shapes
constexpr int kRings = 10;     // pole to pole on spheres

void Tri(std::vector<MeshVertex>& v, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 na, glm::vec3 nb, glm::vec3 nc) {
  v.push_back({a, na});
  v.push_back({b, nb});
  v.push_back({c, nc});
}
// The normal follows the winding: corners that run counter-clockwise as seen from outside give one
// that points outward. The three points must not lie on one line, since a zero cross product
// cannot be normalised.
void FlatTri(std::vector<MeshVertex>& v, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
  Tri(v, a, b, c, n, n, n);
}
// Splits along the a-c diagonal. The corners must lie in one plane and follow the edge in order,
// because each half works out its own normal.
void FlatQuad(std::vector<MeshVertex>& v, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
  FlatTri(v, a, b, c);
  FlatTri(v, a, c, d);
}

std::vector<MeshVertex> Box() {
  std::vector<MeshVertex> v;
  const float h = 0.5f;
  const glm::vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}};
  FlatQuad(v, p[4], p[5], p[6], p[7]);  // +Z
  FlatQuad(v, p[1], p[0], p[3], p[2]);  // -Z
  FlatQuad(v, p[5], p[1], p[2], p[6]);  // +X
  FlatQuad(v, p[0], p[4], p[7], p[3]);  // -X
  FlatQuad(v, p[7], p[6], p[2], p[3]);  // +Y
  FlatQuad(v, p[0], p[1], p[5], p[4]);  // -Y
  return v;
}

// Runs counter-clockwise seen from above: i = 0 is at +X and i = 4 a quarter turn on, at -Z. i =
// kSegments lands on the start again up to rounding, so callers can ask for i + 1 without
// wrapping.
glm::vec3 Ring(int i, float r, float y) {
  const float a = glm::two_pi<float>() * static_cast<float>(i) / kSegments;
  return {std::cos(a) * r, y, -std::sin(a) * r};
}

std::vector<MeshVertex> Cylinder() {
  std::vector<MeshVertex> v;
  for (int i = 0; i < kSegments; ++i) {
    const glm::vec3 b0 = Ring(i, 0.5f, -0.5f), b1 = Ring(i + 1, 0.5f, -0.5f);
    const glm::vec3 t0 = Ring(i, 0.5f, 0.5f), t1 = Ring(i + 1, 0.5f, 0.5f);
    // Neighbouring segments share these radial normals, so light runs smoothly around the side,
    // while the caps below keep flat ones.
    const glm::vec3 n0 = glm::normalize(glm::vec3(b0.x, 0, b0.z)), n1 = glm::normalize(glm::vec3(b1.x, 0, b1.z));
    Tri(v, b0, b1, t1, n0, n1, n1);
    Tri(v, b0, t1, t0, n0, n1, n0);
    FlatTri(v, {0, 0.5f, 0}, t0, t1);
    FlatTri(v, {0, -0.5f, 0}, b1, b0);
  }
  return v;
}

std::vector<MeshVertex> Cone() {
  std::vector<MeshVertex> v;
  const glm::vec3 apex(0, 0.5f, 0);
  for (int i = 0; i < kSegments; ++i) {
    const glm::vec3 b0 = Ring(i, 0.5f, -0.5f), b1 = Ring(i + 1, 0.5f, -0.5f);
    // Side normals lean up by the slope (radius 0.5 over height 1).
    const auto sideNormal = [](glm::vec3 p) { return glm::normalize(glm::vec3(p.x, 0.25f, p.z)); };
    // The apex is one point but gets a different normal in each segment, facing the middle of that
    // segment's base edge.
    Tri(v, b0, b1, apex, sideNormal(b0), sideNormal(b1), sideNormal((b0 + b1) * 0.5f));
    FlatTri(v, {0, -0.5f, 0}, b1, b0);
  }
  return v;
}

// A sphere of `radius` whose upper half is raised by `lift` and lower half lowered by it
// (lift 0: a sphere; > 0: a capsule with a cylinder between the halves).
std::vector<MeshVertex> Rounded(float radius, float lift) {
  std::vector<MeshVertex> v;
  const auto point = [&](int ring, int seg, glm::vec3& n) {
    const float theta = glm::pi<float>() * static_cast<float>(ring) / kRings;  // 0 at the top
    const float a = glm::two_pi<float>() * static_cast<float>(seg) / kSegments;
    // Uses the same angle convention as Ring, so a segment number means the same direction in
    // both.
    n = {std::sin(theta) * std::cos(a), std::cos(theta), -std::sin(theta) * std::sin(a)};
    glm::vec3 p = n * radius;
    p.y += ring <= kRings / 2 ? lift : -lift;
    return p;
  };
  for (int r = 0; r < kRings; ++r)
    for (int s = 0; s < kSegments; ++s) {
      glm::vec3 n00, n01, n10, n11;
      const glm::vec3 p00 = point(r, s, n00), p01 = point(r, s + 1, n01), p10 = point(r + 1, s, n10), p11 = point(r + 1, s + 1, n11);
      if (r != 0) Tri(v, p00, p10, p11, n00, n10, n11);
      if (r != kRings - 1) Tri(v, p00, p11, p01, n00, n11, n01);
    }
  if (lift > 0.0f) {
    // The equator ring is duplicated by the two halves; join them with the cylinder band.
    for (int s = 0; s < kSegments; ++s) {
      const glm::vec3 b0 = Ring(s, radius, -lift), b1 = Ring(s + 1, radius, -lift);
      const glm::vec3 t0 = Ring(s, radius, lift), t1 = Ring(s + 1, radius, lift);
      const glm::vec3 n0 = glm::normalize(glm::vec3(b0.x, 0, b0.z)), n1 = glm::normalize(glm::vec3(b1.x, 0, b1.z));
      Tri(v, b0, b1, t1, n0, n1, n1);
      Tri(v, b0, t1, t0, n0, n1, n0);
    }
  }
  return v;
}

std::vector<MeshVertex> Plane() {
  std::vector<MeshVertex> v;
  FlatQuad(v, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f});
  return v;
}

constexpr std::string_view kNames[kMeshShapeCount] = {"box", "cylinder", "sphere", "capsule", "cone", "plane"};
}  // namespace

const std::vector<MeshVertex>& PrimitiveVertices(MeshShape shape) {
  // Must stay in MeshShape order. The capsule's radius 0.25 plus lift 0.25 puts its poles at y =
  // 0.5 and -0.5.
  static const std::array<std::vector<MeshVertex>, kMeshShapeCount> all = {Box(), Cylinder(), Rounded(0.5f, 0.0f), Rounded(0.25f, 0.25f), Cone(), Plane()};
  return all[static_cast<std::size_t>(shape)];
}

// The match is exact and case-sensitive; an unknown or empty name gives nullopt.
std::optional<MeshShape> ParseMeshShape(std::string_view name) {
  for (std::size_t i = 0; i < kMeshShapeCount; ++i)
    if (kNames[i] == name) return static_cast<MeshShape>(i);
  return std::nullopt;
}

std::string_view MeshShapeName(MeshShape shape) { return kNames[static_cast<std::size_t>(shape)]; }

}  // namespace eng
