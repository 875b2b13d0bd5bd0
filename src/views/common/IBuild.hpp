#pragma once
// The base of every scene object something is built at (a facility's view, the car's view): its
// scene object, the buildable it shows, where a worker stands to work there and where the
// floating build overlays go.
#include <glm/glm.hpp>

namespace eng {
class Node;
}

namespace cw {

class IBuildData;

class IBuild {
 public:
  /// Distance from the site's centre at which workers stand, scene units.
  static constexpr float kStandDistance = 1.5f;
  /// Largest turn of the stand direction away from the worker's own direction, degrees (either way).
  static constexpr float kStandSpreadDegrees = 90.0f;

  /// `itemGO` is the site's object instance (from the object pool; owned by the scene, may be
  /// null when its template is missing: every position is then the origin).
  explicit IBuild(eng::Node* itemGO);
  virtual ~IBuild() = default;
  IBuild(const IBuild&) = delete;
  IBuild& operator=(const IBuild&) = delete;

  /// The point a worker coming from `from` walks to: 1.5 units from the site's centre, in the
  /// direction of `from` turned about the vertical axis by a uniform angle in [-90°, +90°]. A
  /// worker exactly at the centre gets the centre itself. Not snapped to the walkable ground.
  virtual glm::vec3 GetStandPos(const glm::vec3& from);
  /// World position of the materials overlay; the base puts it at the origin.
  virtual glm::vec3 GetBuildUIPos() { return glm::vec3(0.0f); }
  /// World position of the construction-timer overlay; the base puts it at the origin.
  virtual glm::vec3 GetSchedulePos() { return glm::vec3(0.0f); }

  /// The site's object instance and its root node (the same node in this engine).
  eng::Node* ItemGO = nullptr;
  eng::Node* Trans = nullptr;
  /// The buildable currently shown; set by the derived view when it is bound. Not owned.
  IBuildData* BuildData = nullptr;
};

}  // namespace cw
