#pragma once
// What a window's texts look like on screen, for the tests that check every window at a screen
// size: each drawn text's rectangle and the box of its glyphs, in screen pixels; and the game
// those tests start, with every window they open.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ADRewardType.hpp"
#include "core/GameStateMgr.hpp"
#include "core/LocalSave.hpp"
#include "core/TextSettings.hpp"
#include "game/Launch.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/gfx/Font.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/scene/Node.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"
#include "ui/AdsWindow.hpp"
#include "ui/BaseWindow.hpp"
#include "ui/GameOverWindow.hpp"
#include "ui/MsgTipWindow.hpp"
#include "ui/WindowMgr.hpp"

namespace cw::drawn {

/// `n` frames of 1/30 s.
inline void Frames(int n) {
  for (int i = 0; i < n; ++i) eng::FrameDriver::Step(1.0f / 30.0f);
}

/// A game at `width` x `height` pixels on its main screen, facilities 1000 to 1004 built to level
/// 3 so the lists carry levels and queues; `largeText`: the settings window's large-text switch.
inline void StartBuiltSite(int width, int height, bool largeText = false) {
  ResetWorld();
  eng::Screen::width = width;
  eng::Screen::height = height;
  eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
  LocalSave::SetInt(TextSettings::LARGE_TEXT_KEY, largeText ? 1 : 0);
  for (int facility = 1000; facility <= 1004; ++facility) {
    LocalSave::SetInt("FACILITY_LEVEL_" + std::to_string(facility), 3);
    LocalSave::SetInt("FACILITY_STATE_" + std::to_string(facility), 3);
  }
  eng::Scene::Current().CreateNode("Launch").AddComponent<Launch>();
  Frames(90);  // past the loading screen
  ASSERT_EQ(GameStateMgr::Instance().curState, GameState::Main);
}

/// The screen the other suites start with, and a fresh world.
inline void RestoreScreen() {
  eng::Screen::width = 1080;
  eng::Screen::height = 1920;
  ResetWorld();
}

struct WindowCase {
  const char* window;
  const char* what;
  std::function<void()> open;
};

/// Every window a player meets, each with the state that fills it most.
inline const std::vector<WindowCase>& Windows() {
  static const std::vector<WindowCase> cases = {
      {"MainWindow", "main screen", [] {}},
      {"TopWindow", "top bar", [] {}},
      {"FacilityWindow", "facility window", [] { WindowMgr::Instance().OpenWindow("FacilityWindow"); }},
      {"CarWindow", "car window", [] { WindowMgr::Instance().OpenWindow("CarWindow"); }},
      {"SettingsWindow", "settings", [] { WindowMgr::Instance().OpenWindow("SettingsWindow"); }},
      {"RateWindow", "rating prompt", [] { WindowMgr::Instance().OpenWindow("RateWindow"); }},
      {"MsgTipWindow", "message tip", [] { MsgTipWindow::ShowTip("Queue Max"); }},
      {"AdsWindow", "the manager's offer", [] { AdsWindow::OpenWindow(ADRewardType::Manager, [] {}); }},
      {"AdsWindow", "the resources offer", [] { AdsWindow::OpenWindow(ADRewardType::Resources, [] {}); }},
      {"AdsWindow", "offline earnings", [] { AdsWindow::OpenOfflineWindow(3 * 3600); }},
      {"GameOverWindow", "showcase", [] { GameOverWindow::Show(1); }},
  };
  return cases;
}

/// Opens each window in turn (past its opening animation), hands it to `check`, and closes it.
inline void ForEachWindow(const std::function<void(const WindowCase&, const eng::Node& root)>& check) {
  WindowMgr& windows = WindowMgr::Instance();
  for (const WindowCase& c : Windows()) {
    c.open();
    Frames(20);
    ASSERT_TRUE(windows.IsOpen(c.window)) << c.what;
    check(c, windows.GetWindow(c.window)->GetNode());
    if (c.window != std::string("MainWindow") && c.window != std::string("TopWindow")) windows.CloseWindow(c.window);
    Frames(20);
  }
}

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
