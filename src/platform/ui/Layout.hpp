#pragma once
// Arranging children: a layout group stacks its active children in a row or column (the rows of
// lists and the material rows of overlays are copies of one template); a rect mask clips its
// subtree to its rectangle; a scroll rect moves its content by dragging.
#include <glm/glm.hpp>

#include <string>

#include "platform/ui/UiComponent.hpp"

namespace eng {

class LayoutGroup : public UiComponentOf<LayoutGroup> {
 public:
  std::string_view TypeName() const override { return "LayoutGroup"; }
  UiKind kind() const override { return UiKind::Layout; }
  void Load(PrefabFields& fields) override;

  /// Column (top to bottom) or row (left to right).
  bool vertical = true;
  /// Gap between children, canvas units.
  float spacing = 0.0f;
  /// Padding inside the rectangle: left, bottom, right, top.
  glm::vec4 padding{0.0f};
  /// Across the stacking axis: 0 start (left / top), 0.5 centre, 1 end.
  float crossAlign = 0.5f;
  /// Along the axis: 0 start, 0.5 centre, 1 end (used when the content is smaller).
  float mainAlign = 0.0f;
  /// Resize the own rectangle along the axis to fit the children (scroll content).
  bool fitContent = false;
};

class RectMask : public UiComponentOf<RectMask> {
 public:
  std::string_view TypeName() const override { return "RectMask"; }
  UiKind kind() const override { return UiKind::Mask; }
  void Load(PrefabFields& /*fields*/) override {}
};

class ScrollRect : public UiComponentOf<ScrollRect> {
 public:
  std::string_view TypeName() const override { return "ScrollRect"; }
  UiKind kind() const override { return UiKind::Scroll; }
  void Load(PrefabFields& fields) override;

  /// Path from this node to the moving content ("Viewport/Content" by default).
  std::string contentPath = "Viewport/Content";
  bool vertical = true;
  bool horizontal = false;
  /// Moves the content by `delta` canvas units, kept inside the scrollable range.
  void ScrollBy(const glm::vec2& delta);
  /// Back to the start (top for vertical lists).
  void ResetPosition();
};

}  // namespace eng
