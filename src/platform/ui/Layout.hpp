#pragma once
// Arranging children: a layout group stacks its active children in a row or column, or in a
// grid of columns (the rows of lists and the material rows of overlays are copies of one
// template); a rect mask clips its subtree to its rectangle; a scroll rect moves its content by
// dragging.
#include <glm/glm.hpp>

#include <optional>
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
  /// Gap between children, canvas units (between columns of a grid too).
  float spacing = 0.0f;
  /// Padding inside the rectangle: left, bottom, right, top.
  glm::vec4 padding{0.0f};
  /// Across the stacking axis: 0 start (left / top), 0.5 centre, 1 end (within its column).
  float crossAlign = 0.5f;
  /// Along the axis: 0 start, 0.5 centre, 1 end (used when the content is smaller).
  float mainAlign = 0.0f;
  /// Vertical groups: children fill this many equal columns (1..8), left to right, then the
  /// next line down, as tall as its tallest child. Horizontal groups keep one row (1).
  int columns = 1;
  /// Resize the own rectangle along the axis to fit the children (scroll content).
  bool fitContent = false;

  /// The template's "landscape" object: direction, spacing, padding, alignments and columns for
  /// screens wider than tall (whatever it leaves out is as in portrait). Swapped with the fields
  /// above when the screen turns, as RectTransform's placement is.
  struct Arrangement {
    bool vertical = true;
    float spacing = 0.0f;
    glm::vec4 padding{0.0f};
    float crossAlign = 0.5f;
    float mainAlign = 0.0f;
    int columns = 1;
  };
  void SetLandscapeArrangement(const Arrangement& arrangement);
  /// Brings the fields to the orientation's arrangement (the interface pass calls it).
  void Orient(bool landscape);

 private:
  Arrangement Current() const { return {vertical, spacing, padding, crossAlign, mainAlign, columns}; }
  void Use(const Arrangement& a);
  static void Read(PrefabFields& fields, Arrangement& a);
  std::optional<Arrangement> other_;
  bool landscapeNow_ = false;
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
