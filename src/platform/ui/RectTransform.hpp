#pragma once
// The rectangle of an interface node: anchors in the parent's rectangle, a pivot and a size. The
// node's own local position (x, y) is the pivot's offset from the anchor reference point, and its
// local scale and Z rotation apply about the pivot, so position, scale and rotation tweens of
// nodes move interface elements too. Units are canvas units (reference pixels for screen canvases).
#include <glm/glm.hpp>

#include <array>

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
  glm::vec2 size_{0.0f};
  std::array<glm::vec2, 4> corners_{};
  bool laidOut_ = false;
  bool clipped_ = false;
  glm::vec4 clip_{0.0f};
};

}  // namespace eng
