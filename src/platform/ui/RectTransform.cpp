#include "platform/ui/RectTransform.hpp"

#include "platform/prefab/Prefab.hpp"
#include "platform/scene/Node.hpp"

namespace eng {

void RectTransform::Load(PrefabFields& fields) {
  anchorMin = fields.GetVec2("anchorMin", anchorMin);
  anchorMax = fields.GetVec2("anchorMax", anchorMax);
  if (fields.Has("anchor")) anchorMin = anchorMax = fields.GetVec2("anchor", anchorMin);
  pivot = fields.GetVec2("pivot", pivot);
  sizeDelta = fields.GetVec2("size", sizeDelta);
  if (glm::any(glm::greaterThan(anchorMin, anchorMax))) {
    fields.Report("anchorMin must not exceed anchorMax");
    anchorMax = glm::max(anchorMin, anchorMax);
  }
}

glm::vec2 RectTransform::anchoredPosition() const { return glm::vec2(GetNode().localPosition()); }

void RectTransform::SetAnchoredPosition(const glm::vec2& p) {
  const glm::vec3 lp = GetNode().localPosition();
  GetNode().SetLocalPosition({p.x, p.y, lp.z});
}

}  // namespace eng

namespace eng {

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
