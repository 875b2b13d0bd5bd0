#pragma once
// What a window's texts look like on screen, for the tests that check every window at a screen
// size: each drawn text's rectangle and the box of its glyphs, in screen pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/Font.hpp"
#include "platform/scene/Node.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"
#include "ui/BaseWindow.hpp"
#include "ui/WindowMgr.hpp"

namespace cw::drawn {

struct Box {
  glm::vec2 lo, hi;
  float Overlap(const Box& o) const {
    const glm::vec2 a = glm::max(lo, o.lo), b = glm::min(hi, o.hi);
    return b.x > a.x && b.y > a.y ? (b.x - a.x) * (b.y - a.y) : 0.0f;
  }
};

struct Laid {
  std::string name;
  Box rect;   // the text's rectangle on screen
  Box glyphs; // what it draws
  float pixels = 0.0f;  // its font size on screen, in pixels
};

inline std::string PathOf(const eng::Node& node) {
  std::string path(node.name());
  for (const eng::Node* n = node.parent(); n && n->parent(); n = n->parent()) path = std::string(n->name()) + "/" + path;
  return path;
}

inline void DrawOrder(const eng::Node& node, std::vector<eng::Graphic*>& out) {
  if (!node.activeInHierarchy()) return;
  if (auto* g = node.GetComponent<eng::Graphic>()) out.push_back(g);
  for (std::size_t i = 0; i < node.childCount(); ++i) DrawOrder(*node.GetChild(i), out);
}

/// Whether an opaque image drawn after graphic `at` hides its centre (another state's panel).
inline bool Hidden(const std::vector<eng::Graphic*>& order, std::size_t at, const glm::vec2& centre) {
  for (std::size_t i = at + 1; i < order.size(); ++i) {
    const auto* image = dynamic_cast<const eng::Image*>(order[i]);
    const auto* rect = image ? image->GetNode().GetComponent<eng::RectTransform>() : nullptr;
    if (!rect || !rect->laidOut() || image->color.w < 0.95f || image->type == eng::ImageType::Filled) continue;
    const auto b = rect->VisibleBounds();
    if (centre.x > b[0].x && centre.x < b[1].x && centre.y > b[0].y && centre.y < b[1].y) return true;
  }
  return false;
}

/// Every text drawn under `root` and not hidden by a later panel, with its rectangle and its
/// glyphs' box in screen pixels.
inline std::vector<Laid> DrawnTexts(const eng::Node& root) {
  eng::UiSystem::Update(false);
  std::vector<eng::Graphic*> order;
  DrawOrder(root, order);
  std::vector<Laid> out;
  for (std::size_t at = 0; at < order.size(); ++at) {
    auto* t = dynamic_cast<eng::Text*>(order[at]);
    if (!t) continue;
    const auto* rect = t->GetNode().GetComponent<eng::RectTransform>();
    if (!rect || !rect->laidOut() || t->text().empty() || t->color.w < 0.05f) continue;
    const auto visible = rect->VisibleBounds();
    if (visible[1].x <= visible[0].x || visible[1].y <= visible[0].y) continue;  // scrolled out of view
    const auto& c = rect->screenCorners();
    const glm::vec2 size = rect->rectSize();
    const glm::vec2 lo = c[0], span = c[2] - c[0];
    Box glyphs{glm::vec2(1e9f), glm::vec2(-1e9f)};
    const auto& quads = t->Layout(size, rect->pivot);
    // Quads are in canvas units from the pivot, with the distance field's margin around the ink.
    const float pad = static_cast<float>(eng::Font::kSdfPadding) * t->shownFontSize() / eng::Font::kBasePixels;
    for (const eng::TextQuad& q : quads) {
      for (const glm::vec2& p : {q.min + pad, q.max - pad}) {
        const glm::vec2 s = lo + (p + rect->pivot * size) / size * span;
        glyphs.lo = glm::min(glyphs.lo, s);
        glyphs.hi = glm::max(glyphs.hi, s);
      }
    }
    // Only what the masks above it let through (a list row half scrolled out).
    glyphs.lo = glm::max(glyphs.lo, visible[0]);
    glyphs.hi = glm::min(glyphs.hi, visible[1]);
    if (glyphs.hi.x <= glyphs.lo.x || glyphs.hi.y <= glyphs.lo.y || Hidden(order, at, (glyphs.lo + glyphs.hi) * 0.5f)) continue;
    out.push_back({PathOf(t->GetNode()) + " \"" + t->text() + "\"", Box{c[0], c[2]}, glyphs,
                   t->shownFontSize() * span.y / std::max(size.y, 1e-3f)});
  }
  return out;
}

inline void ExpectNoOverflowNorOverlap(const std::string& window) {
  const eng::Node* root = WindowMgr::Instance().GetWindow(window) ? &WindowMgr::Instance().GetWindow(window)->GetNode() : nullptr;
  ASSERT_NE(root, nullptr) << window;
  const std::vector<Laid> texts = DrawnTexts(*root);
  EXPECT_FALSE(texts.empty()) << window << " shows no text";
  constexpr float kSlack = 1.5f;  // screen pixels
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Laid& a = texts[i];
    EXPECT_TRUE(a.glyphs.lo.x >= a.rect.lo.x - kSlack && a.glyphs.hi.x <= a.rect.hi.x + kSlack &&
                a.glyphs.lo.y >= a.rect.lo.y - kSlack && a.glyphs.hi.y <= a.rect.hi.y + kSlack)
        << window << ": " << a.name << " runs out of its box [" << a.glyphs.lo.x << "," << a.glyphs.lo.y << " " << a.glyphs.hi.x << "," << a.glyphs.hi.y << "] in [" << a.rect.lo.x << "," << a.rect.lo.y << " " << a.rect.hi.x << "," << a.rect.hi.y << "]";
    for (std::size_t j = i + 1; j < texts.size(); ++j)
      EXPECT_LE(a.glyphs.Overlap(texts[j].glyphs), kSlack * kSlack) << window << ": " << a.name << " overlaps " << texts[j].name << " [" << a.glyphs.lo.x << "," << a.glyphs.lo.y << " " << a.glyphs.hi.x << "," << a.glyphs.hi.y << "] [" << texts[j].glyphs.lo.x << "," << texts[j].glyphs.lo.y << " " << texts[j].glyphs.hi.x << "," << texts[j].glyphs.hi.y << "]";
  }
}

}  // namespace cw::drawn
