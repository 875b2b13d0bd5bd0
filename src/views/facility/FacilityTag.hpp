#pragma once
// The name plate in front of a built facility ("Glass Press · Lv 3"): a label floating in the
// scene that follows the facility's level and the player's language. It is shown only once the
// facility stands (level 1 on) and steps aside while a build overlay floats over its place.
#include <glm/glm.hpp>

namespace eng {
class Node;
class Text;
}  // namespace eng

namespace cw {

class FacilityData;

/// A rectangle on the camera's image plane, in world units: x along the camera's right, y along
/// its up. An orthographic camera keeps overlaps on this plane whatever it pans to or zooms by.
struct PlaneBox {
  glm::vec2 lo{0.0f};
  glm::vec2 hi{0.0f};
  bool Empty() const { return hi.x <= lo.x || hi.y <= lo.y; }
  bool Overlaps(const PlaneBox& o) const { return !Empty() && !o.Empty() && lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y; }
};

/// The box of the world canvas on `canvasNode` (its root rectangle, turned to the camera), for a
/// camera whose right and up are `right` and `up`, in the placement of the screen's orientation;
/// empty when the node carries no world canvas.
PlaneBox WorldCanvasBox(eng::Node& canvasNode, const glm::vec3& right, const glm::vec3& up);

class FacilityTag {
 public:
  /// Node paths from the facility view's root: the plate (a world canvas) and its text.
  static constexpr const char* kPath = "Tag";
  static constexpr const char* kTextPath = "Tag/Text";
  /// String-table keys: {facility} the facility's title, {level} its level; on one line upright,
  /// name over level sideways (where the plate is narrower).
  static constexpr const char* kKey = "facility.tag";
  static constexpr const char* kLinesKey = "facility.tag_lines";

  /// `viewRoot` may be null or lack the plate: the tag then does nothing.
  explicit FacilityTag(eng::Node* viewRoot = nullptr);

  /// Writes the title and level of `facility` for the screen's orientation and shows the plate
  /// when it is built and not covered.
  void Refresh(const FacilityData* facility);
  /// A build overlay floats over the plate (true) or no longer does.
  void SetCovered(bool covered);
  /// Where the plate stands, shown or not (empty without one).
  PlaneBox Box(const glm::vec3& right, const glm::vec3& up) const;
  bool Shown() const;

 private:
  void Apply();

  eng::Node* node_ = nullptr;
  eng::Text* text_ = nullptr;
  bool built_ = false;
  bool covered_ = false;
};

}  // namespace cw
