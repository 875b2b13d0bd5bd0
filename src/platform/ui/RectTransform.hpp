#pragma once
// The rectangle of an interface node: anchors in the parent's rectangle, a pivot and a size. The
// node's own local position (x, y) is the pivot's offset from the anchor reference point, and its
// local scale and Z rotation apply about the pivot, so position, scale and rotation tweens of
// nodes move interface elements too. Units are canvas units (reference pixels for screen canvases).
// A rectangle may carry a second placement for landscape screens (Canvas::Landscape()).
#include <glm/glm.hpp>

#include <array>
#include <optional>

#include "platform/ui/UiComponent.hpp"

namespace eng {

class RectTransform : public UiComponentOf<RectTransform> {
 public:
  std::string_view TypeName() const override { return "RectTransform"; }
  UiKind kind() const override { return UiKind::Rect; }
  void Load(PrefabFields& fields) override;

  /// Anchor corners as fractions of the parent rectangle (0..1, min <= max per axis). Equal
  /// anchors pin the pivot to one point; different ones stretch the element with the parent.
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  /// Pivot as a fraction of the element's own rectangle (0, 0 = bottom-left).
  glm::vec2 pivot{0.5f};
  /// Size minus the stretched part given by the anchors, in canvas units.
  glm::vec2 sizeDelta{100.0f, 100.0f};

  glm::vec2 anchoredPosition() const;
  void SetAnchoredPosition(const glm::vec2& p);
  /// Sets anchors to one point (both to `anchor`).
  void SetAnchor(const glm::vec2& anchor) { anchorMin = anchorMax = anchor; }

  // --- landscape placement ---------------------------------------------------------------------
  // The template's "landscape" object: anchors, pivot, size and an offset for screens wider than
  // tall. The interface pass swaps it with the fields above when the screen turns, so the fields
  // always hold the placement in use and code reads them as it always did; what code writes to
  // them holds until the screen turns. The node's local position stays the node's own (tweens
  // and animations keep moving it); the placement in use adds its offset to it. Children that a
  // layout group arranges take their place from the group: give them no offset.
  struct Placement {
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 sizeDelta{100.0f, 100.0f};
    /// Canvas units added to the node's local position while this placement is in use.
    glm::vec2 offset{0.0f};
  };
  /// Gives the rectangle a landscape placement (replacing any); in portrait it waits unused.
  void SetLandscapePlacement(const Placement& placement);
  bool hasLandscapePlacement() const { return other_.has_value(); }
  /// Brings the fields to the placement of the orientation (a rectangle without a landscape
  /// placement keeps its own in both). Called by the interface pass before it reads them.
  void Orient(bool landscape);
  /// True while the landscape placement is in use.
  bool landscape() const { return landscapeNow_; }
  /// The offset of the placement in use (zero in portrait).
  const glm::vec2& offset() const { return offset_; }

  // --- results of the last interface pass -----------------------------------------------------
  /// Size of the rectangle in canvas units.
  const glm::vec2& rectSize() const { return size_; }
  /// Screen-pixel corners (bottom-left, top-left, top-right, bottom-right; y up). For
  /// world-space canvases these are projected through the main camera.
  const std::array<glm::vec2, 4>& screenCorners() const { return corners_; }
  /// Centre of screenCorners, in screen pixels.
  glm::vec2 ScreenCenter() const { return (corners_[0] + corners_[2]) * 0.5f; }
  /// True when the last pass placed this element (it is under an active canvas).
  bool laidOut() const { return laidOut_; }
  /// The screen-pixel rectangle (x, y, width, height; bottom-left origin) the element is clipped
  /// to by the masks above it (a scroll view's viewport), or none. Only what lies inside it is
  /// drawn and takes presses.
  bool clipped() const { return clipped_; }
  const glm::vec4& clipRect() const { return clip_; }
  /// The part of the element's screen bounding box that is not clipped away, as min and max
  /// corners; empty (max <= min on an axis) when a mask hides all of it.
  std::array<glm::vec2, 2> VisibleBounds() const;
  /// Written by the interface pass only.
  void SetLayoutResult(const glm::vec2& size, const std::array<glm::vec2, 4>& corners, bool clipped = false,
                       const glm::vec4& clip = glm::vec4(0.0f)) {
    size_ = size;
    corners_ = corners;
    laidOut_ = true;
    clipped_ = clipped;
    clip_ = clip;
  }

 private:
  /// The placement not in use: the landscape one in portrait, the portrait one in landscape.
  std::optional<Placement> other_;
  bool landscapeNow_ = false;
  glm::vec2 offset_{0.0f};
  glm::vec2 size_{0.0f};
  std::array<glm::vec2, 4> corners_{};
  bool laidOut_ = false;
  bool clipped_ = false;
  glm::vec4 clip_{0.0f};
};

}  // namespace eng
