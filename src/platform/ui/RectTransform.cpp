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
