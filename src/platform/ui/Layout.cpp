#include "platform/ui/Layout.hpp"

#include <algorithm>

#include "platform/prefab/Prefab.hpp"
#include "platform/scene/Node.hpp"
#include "platform/ui/RectTransform.hpp"

namespace eng {

void LayoutGroup::Load(PrefabFields& fields) {
  const std::string dir = fields.GetString("direction", vertical ? "vertical" : "horizontal");
  if (dir == "vertical")
    vertical = true;
  else if (dir == "horizontal")
    vertical = false;
  else
    fields.Report("direction must be vertical or horizontal");
  spacing = fields.GetFloat("spacing", spacing);
  if (const auto* raw = fields.Raw("padding"); raw && raw->is_number()) {
    padding = glm::vec4(raw->get<float>());
  } else if (raw) {
    const auto p = fields.GetFloats("padding");
    if (p.size() == 4)
      padding = {p[0], p[1], p[2], p[3]};
    else if (p.size() == 1)
      padding = glm::vec4(p[0]);
    else if (!p.empty())
      fields.Report("padding must be [left, bottom, right, top] or one number");
  }
  crossAlign = std::clamp(fields.GetFloat("crossAlign", crossAlign), 0.0f, 1.0f);
  mainAlign = std::clamp(fields.GetFloat("mainAlign", mainAlign), 0.0f, 1.0f);
  fitContent = fields.GetBool("fitContent", fitContent);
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
    if (horizontal) p.x = 0.0f;
    content->SetLocalPosition(p);
  }
}

}  // namespace eng
