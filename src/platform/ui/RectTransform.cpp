/*
 * Loads a rectangle's anchors, pivot and size, and swaps them with a second placement when the
 * screen turns. The public fields hold the placement in use and other_ the waiting one, with
 * landscapeNow_ telling which is which. Positions are read from and written to the node itself,
 * while VisibleBounds works on the corners and clip stored by the last interface pass.
 */
#include "platform/ui/RectTransform.hpp"

#include "platform/prefab/Prefab.hpp"
#include "platform/scene/Node.hpp"

namespace eng {

void RectTransform::Load(PrefabFields& fields) {
  anchorMin = fields.GetVec2("anchorMin", anchorMin);
  anchorMax = fields.GetVec2("anchorMax", anchorMax);
  // A single "anchor" wins over anchorMin and anchorMax, so it is read after them.
  if (fields.Has("anchor")) anchorMin = anchorMax = fields.GetVec2("anchor", anchorMin);
  pivot = fields.GetVec2("pivot", pivot);
  sizeDelta = fields.GetVec2("size", sizeDelta);
  if (glm::any(glm::greaterThan(anchorMin, anchorMax))) {
    fields.Report("anchorMin must not exceed anchorMax");
    // Repaired per axis by raising the maximum: min (0.5, 0.2) with max (0.3, 0.8) gives max (0.5,
    // 0.8).
    anchorMax = glm::max(anchorMin, anchorMax);
  }
  if (!fields.Has("landscape")) return;
  std::optional<PrefabFields> sub = fields.Object("landscape");
  if (!sub) return;
  // Whatever the landscape object leaves out is as in portrait.
  Placement p{anchorMin, anchorMax, pivot, sizeDelta, glm::vec2(0.0f)};
  p.anchorMin = sub->GetVec2("anchorMin", p.anchorMin);
  p.anchorMax = sub->GetVec2("anchorMax", p.anchorMax);
  if (sub->Has("anchor")) p.anchorMin = p.anchorMax = sub->GetVec2("anchor", p.anchorMin);
  p.pivot = sub->GetVec2("pivot", p.pivot);
  p.sizeDelta = sub->GetVec2("size", p.sizeDelta);
  p.offset = sub->GetVec2("offset", p.offset);
  if (glm::any(glm::greaterThan(p.anchorMin, p.anchorMax))) {
    sub->Report("anchorMin must not exceed anchorMax");
    p.anchorMax = glm::max(p.anchorMin, p.anchorMax);
  }
  sub->ReportUnread();
  SetLandscapePlacement(p);
}

void RectTransform::SetLandscapePlacement(const Placement& placement) {
  if (landscapeNow_) {
    // In use now: the fields take it; the portrait placement they held waits (unless it already does).
    if (!other_) other_ = Placement{anchorMin, anchorMax, pivot, sizeDelta, glm::vec2(0.0f)};
    anchorMin = placement.anchorMin;
    anchorMax = placement.anchorMax;
    pivot = placement.pivot;
    sizeDelta = placement.sizeDelta;
    offset_ = placement.offset;
  } else {
    other_ = placement;
  }
}

void RectTransform::Orient(bool landscape) {
  if (landscape == landscapeNow_) return;
  // Must be set before the early return: SetLandscapePlacement relies on it to choose between the
  // fields and other_.
  landscapeNow_ = landscape;
  if (!other_) return;
  // Taken from the live fields, so values that code wrote to them come back when the screen turns
  // back.
  const Placement shown{anchorMin, anchorMax, pivot, sizeDelta, offset_};
  anchorMin = other_->anchorMin;
  anchorMax = other_->anchorMax;
  pivot = other_->pivot;
  sizeDelta = other_->sizeDelta;
  offset_ = other_->offset;
  *other_ = shown;
}

glm::vec2 RectTransform::anchoredPosition() const { return glm::vec2(GetNode().localPosition()); }

void RectTransform::SetAnchoredPosition(const glm::vec2& p) {
  const glm::vec3 lp = GetNode().localPosition();
  // Keeps the node's z. The placement's offset_ is not part of this position.
  GetNode().SetLocalPosition({p.x, p.y, lp.z});
}

}  // namespace eng

namespace eng {

// Takes the bounding box of all four corners, since a rotated element's extremes can be any of
// them, then cuts it by the clip. A box from (0, 0) to (100, 50) with clip (20, 10, 50, 100) gives
// (20, 10) to (70, 50). With the clip starting at x = 120, min x is 120 and max x 100; callers
// must treat that as empty.
std::array<glm::vec2, 2> RectTransform::VisibleBounds() const {
  glm::vec2 lo = corners_[0], hi = corners_[0];
  for (const auto& c : corners_) lo = glm::min(lo, c), hi = glm::max(hi, c);
  if (clipped_) {
    lo = glm::max(lo, glm::vec2(clip_.x, clip_.y));
    hi = glm::min(hi, glm::vec2(clip_.x + clip_.z, clip_.y + clip_.w));
  }
  return {lo, hi};
}

}  // namespace eng
