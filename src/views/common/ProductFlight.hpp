#pragma once
// Units flying across the site: a pooled "Product" copy tweened along a straight-segment path,
// returned to the pool on landing, then the landing action. Used by workers and resource points.
#include <glm/glm.hpp>

#include <functional>
#include <initializer_list>
#include <string_view>

namespace eng {
class Node;
}

namespace cw {

/// Object pool group of the flying unit templates (one per material, named after it).
inline constexpr const char* kProductGroup = "Product";

struct FlightSpec {
  /// Product template name (a material's enumerator name).
  std::string_view product;
  /// World position, local scale and local rotation (Euler degrees) of the copy at take-off.
  glm::vec3 start{0.0f};
  glm::vec3 scale{1.0f};
  glm::vec3 rotation{0.0f};
  /// Seconds in the air (> 0).
  float duration = 0.25f;
};

/// Flies a copy through `points` (world positions after the start). Returns false when the
/// product template is missing: nothing flies and `onLanded` is not run (the caller decides what
/// a missing unit means). Keep `onLanded`'s captures within two pointers: larger ones allocate.
bool FlyProduct(const FlightSpec& spec, std::initializer_list<glm::vec3> points, std::function<void()>&& onLanded);

}  // namespace cw
