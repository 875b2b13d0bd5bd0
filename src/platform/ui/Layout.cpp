/*
 * Reads the settings of layout groups and scroll rects from prefab fields, and moves scrolled
 * content. A group holds the arrangement in use in its public fields and the other orientation's
 * in other_, and the two trade places when the screen turns. A scroll rect stores no scroll offset
 * of its own: the content node's local position is the state.
 */
#include "platform/ui/Layout.hpp"

#include <algorithm>

#include "platform/prefab/Prefab.hpp"
#include "platform/scene/Node.hpp"
#include "platform/ui/RectTransform.hpp"

namespace eng {

// The values already in a serve as defaults, so a left-out field keeps what the caller put there.
// That lets Load run this twice, the second time over the portrait result.
void LayoutGroup::Read(PrefabFields& fields, Arrangement& a) {
  const std::string dir = fields.GetString("direction", a.vertical ? "vertical" : "horizontal");
  if (dir == "vertical")
    a.vertical = true;
  else if (dir == "horizontal")
    a.vertical = false;
  else
    fields.Report("direction must be vertical or horizontal");
  a.spacing = fields.GetFloat("spacing", a.spacing);
  // A plain 8 gives (8, 8, 8, 8). An array of a wrong, non-empty length is reported and the old
  // padding stays.
  if (const auto* raw = fields.Raw("padding"); raw && raw->is_number()) {
    a.padding = glm::vec4(raw->get<float>());
  } else if (raw) {
    const auto p = fields.GetFloats("padding");
    if (p.size() == 4)
      a.padding = {p[0], p[1], p[2], p[3]};
    else if (p.size() == 1)
      a.padding = glm::vec4(p[0]);
    else if (!p.empty())
      fields.Report("padding must be [left, bottom, right, top] or one number");
  }
  a.crossAlign = std::clamp(fields.GetFloat("crossAlign", a.crossAlign), 0.0f, 1.0f);
  a.mainAlign = std::clamp(fields.GetFloat("mainAlign", a.mainAlign), 0.0f, 1.0f);
  const int columns = fields.GetInt("columns", a.columns);
  if (columns < 1 || columns > 8) fields.Report("columns must be 1 to 8");
  a.columns = std::clamp(columns, 1, 8);
  if (!a.vertical && a.columns != 1) {
    fields.Report("columns need a vertical direction");
    a.columns = 1;
  }
}

void LayoutGroup::Load(PrefabFields& fields) {
  Arrangement a = Current();
  Read(fields, a);
  // Portrait values must reach the fields first: if landscape is already in use,
  // SetLandscapeArrangement saves Current() as the portrait side.
  Use(a);
  fitContent = fields.GetBool("fitContent", fitContent);
  if (!fields.Has("landscape")) return;
  std::optional<PrefabFields> sub = fields.Object("landscape");
  if (!sub) return;
  Read(*sub, a);  // starts from the portrait arrangement
  sub->ReportUnread();
  SetLandscapeArrangement(a);
}

void LayoutGroup::Use(const Arrangement& a) {
  vertical = a.vertical;
  spacing = a.spacing;
  padding = a.padding;
  crossAlign = a.crossAlign;
  mainAlign = a.mainAlign;
  columns = a.columns;
}

void LayoutGroup::SetLandscapeArrangement(const Arrangement& arrangement) {
  if (landscapeNow_) {
    if (!other_) other_ = Current();
    Use(arrangement);
  } else {
    other_ = arrangement;
  }
}

void LayoutGroup::Orient(bool landscape) {
  if (landscape == landscapeNow_) return;
  // Recorded even when there is nothing to swap, so an arrangement set later goes to the right
  // side.
  landscapeNow_ = landscape;
  if (!other_) return;
  const Arrangement shown = Current();
  Use(*other_);
  *other_ = shown;
}

void ScrollRect::Load(PrefabFields& fields) {
  contentPath = fields.GetString("content", contentPath);
  vertical = fields.GetBool("vertical", vertical);
  horizontal = fields.GetBool("horizontal", horizontal);
}

void ScrollRect::ScrollBy(const glm::vec2& delta) {
  Node* content = GetNode().Find(contentPath);
  if (!content || !content->parent()) return;
  auto* crt = content->GetComponent<RectTransform>();
  auto* vrt = content->parent()->GetComponent<RectTransform>();
  if (!crt || !vrt) return;
  // Content 500 high in a viewport 300 high can move 200, so from 180 a delta of 50 stops at 200.
  // Content smaller than the viewport gets a range of 0 and stays at the start.
  const glm::vec2 range = glm::max(glm::vec2(0.0f), crt->rectSize() - vrt->rectSize());
  glm::vec3 p = content->localPosition();
  // Content hangs from the viewport's top-left: moving it up (y > 0) or left (x < 0) scrolls.
  if (vertical) p.y = std::clamp(p.y + delta.y, 0.0f, range.y);
  if (horizontal) p.x = std::clamp(p.x + delta.x, -range.x, 0.0f);
  if (p != content->localPosition()) content->SetLocalPosition(p);
}

void ScrollRect::ResetPosition() {
  if (Node* content = GetNode().Find(contentPath)) {
    glm::vec3 p = content->localPosition();
    if (vertical) p.y = 0.0f;
    // Zero is the start on both axes, matching the clamps in ScrollBy.
    if (horizontal) p.x = 0.0f;
    content->SetLocalPosition(p);
  }
}

}  // namespace eng
