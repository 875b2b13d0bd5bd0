// Every text of the interface templates is readable against what is behind it: the WCAG contrast
// ratio of its colour to its backdrop (the nearest image under it, a sprite's colour tinted, blended
// down to the first opaque one) is at least 4.5:1, or 3:1 for large text (24 px as shown on a
// 450 x 800 phone, bold from 19 px). Backdrops the code recolours (the build buttons' green, blue
// and grey, the car window's status, the settings switches) are checked in every colour they take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/LocalAssetMgr.hpp"
#include "core/ToolMgr.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/gfx/Bitmap.hpp"
#include "platform/gfx/SpriteAtlas.hpp"
#include "platform/scene/Node.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"
#include "ui/WindowList.hpp"
#include "ui/CarWindow.hpp"
#include "ui/FacilityWindow.hpp"

namespace cw {
namespace {

namespace fs = std::filesystem;

// Reference pixels per screen pixel at 450 x 800.
constexpr float kPhoneScale = 1920.0f / 800.0f;
constexpr float kLargeText = 24.0f * kPhoneScale;
constexpr float kLargeBoldText = 18.66f * kPhoneScale;

float Channel(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float Luminance(const glm::vec3& c) { return 0.2126f * Channel(c.x) + 0.7152f * Channel(c.y) + 0.0722f * Channel(c.z); }
float Ratio(const glm::vec3& a, const glm::vec3& b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

/// A sprite's colour where texts sit on it: the middle pixel of its PNG (straight RGBA, 0..1).
glm::vec4 SpriteColour(const eng::Sprite& sprite) {
  static std::map<std::string, glm::vec4> cache;
  const std::string key = sprite.atlas + "/" + sprite.name;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  glm::vec4 c(1.0f);
  const fs::path file = fs::path(CW_ASSETS_DIR) / "Atlas" / sprite.atlas / (sprite.name + ".png");
  if (auto png = eng::Bitmap::LoadPng(file)) {
    const std::uint8_t* p = png->At(png->width / 2, png->height / 2);
    c = glm::vec4(p[0], p[1], p[2], png->channels > 3 ? p[3] : 255) / 255.0f;
  } else {
    ADD_FAILURE() << "no picture for sprite " << key;
  }
  return cache[key] = c;
}

std::string PathOf(const eng::Node& node) {
  std::string path(node.name());
  for (const eng::Node* n = node.parent(); n; n = n->parent()) path = std::string(n->name()) + "/" + path;
  return path;
}

/// The colours the code gives an image, by its node name in a template (none: the template's own).
std::vector<glm::vec4> RecolouredAs(const eng::Node& node, const glm::vec4& own) {
  auto hex = [](const char* h) { return ToolMgr::Instance().HexToColor(h); };
  const std::string path = PathOf(node);
  if (path.find("FacilityItem/build button") != std::string::npos && node.name() == "build button")
    return {hex(FacilityUIView::kColorBuild), hex(FacilityUIView::kColorUpgrade)};
  if (node.name() == CarPartItemView::kStatusBgPath)
    return {hex(CarPartItemView::kColorWaiting), hex(CarPartItemView::kColorBuilding)};
  if (node.name() == "btnToggle") return {hex("#14C819"), hex("#898989")};
  return {own};
}

struct Found {
  std::string text;
  float ratio;
  float needed;
};

/// Shows every node, noting those the template hides: each is a state the code shows on its own.
void ActivateAll(eng::Node& node, std::set<const eng::Node*>& states) {
  if (!node.activeSelf()) {
    states.insert(&node);
    node.SetActive(true);
  }
  for (std::size_t i = 0; i < node.childCount(); ++i) ActivateAll(*node.GetChild(i), states);
}

/// Whether `image` may stand behind `text`: an image inside a hidden state shows only with the
/// texts of that same state.
bool SameState(const eng::Node& image, const eng::Node& text, const std::set<const eng::Node*>& states) {
  for (const eng::Node* n = &image; n; n = n->parent())
    if (states.count(n)) return &text == n || text.IsChildOf(*n);
  return true;
}

/// The graphics of a laid-out template in drawing order (parents before children, siblings in
/// order).
void DrawOrder(const eng::Node& node, std::vector<const eng::Graphic*>& out) {
  if (const auto* g = node.GetComponent<eng::Graphic>()) out.push_back(g);
  for (std::size_t i = 0; i < node.childCount(); ++i) DrawOrder(*node.GetChild(i), out);
}

bool Contains(const eng::Graphic& g, const glm::vec2& p) {
  const auto* rect = g.GetNode().GetComponent<eng::RectTransform>();
  if (!rect || !rect->laidOut()) return false;
  const auto b = rect->VisibleBounds();
  return p.x >= b[0].x && p.x <= b[1].x && p.y >= b[0].y && p.y <= b[1].y;
}

/// Every backdrop colour behind graphic `at` of `order` (a text): the images drawn before it under
/// its centre, nearest first, blended down to the first opaque one, for each colour the code can
/// give them.
std::vector<glm::vec3> Backdrops(const std::vector<const eng::Graphic*>& order, std::size_t at,
                                 const std::set<const eng::Node*>& states, std::string* missing) {
  const auto* rect = order[at]->GetNode().GetComponent<eng::RectTransform>();
  const glm::vec2 centre = rect->ScreenCenter();
  std::vector<std::vector<glm::vec4>> layers;
  for (std::size_t i = at; i-- > 0;) {
    const auto* image = dynamic_cast<const eng::Image*>(order[i]);
    if (!image || !Contains(*image, centre) || !SameState(image->GetNode(), order[at]->GetNode(), states)) continue;
    std::vector<glm::vec4> colours;
    for (const glm::vec4& tint : RecolouredAs(image->GetNode(), image->color))
      colours.push_back(image->sprite() ? tint * SpriteColour(*image->sprite()) : tint);
    layers.push_back(std::move(colours));
  }
  std::vector<glm::vec3> out;
  // Depth-first over the combinations; `acc` is premultiplied by the cover reached so far.
  std::function<void(std::size_t, glm::vec3, float)> walk = [&](std::size_t i, glm::vec3 acc, float cover) {
    if (cover >= 0.98f) {
      out.push_back(acc / cover);
      return;
    }
    if (i == layers.size()) {
      *missing = "no opaque image behind it";
      return;
    }
    for (const glm::vec4& c : layers[i]) {
      const float a = c.w * (1.0f - cover);
      walk(i + 1, acc + glm::vec3(c) * a, cover + a);
    }
  };
  walk(0, glm::vec3(0.0f), 0.0f);
  return out;
}

std::vector<fs::path> Templates() {
  std::vector<fs::path> files;
  for (const char* dir : {"ui", "ui/Prefab"})
    for (const auto& e : fs::directory_iterator(fs::path(CW_ASSETS_DIR) / dir))
      if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(TextContrastTest, EveryTemplateTextReachesItsContrastRatio) {
  ResetWorld();
  eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
  RegisterGameWindows();
  eng::Screen::width = 450;
  eng::Screen::height = 800;
  float lowest = 100.0f;
  std::string lowestText;
  std::size_t checked = 0;
  for (const fs::path& file : Templates()) {
    const std::string stem = file.stem().string();
    const bool window = file.parent_path().filename() == "ui";
    std::unique_ptr<eng::Node> root = window ? LocalAssetMgr::Instance().Load_UI(stem.substr(4))
                                             : LocalAssetMgr::Instance().Load_UIPrefab(stem);
    ASSERT_NE(root, nullptr) << file;
    // Every state shown at once, laid out on a phone screen.
    eng::Node& canvas = eng::Scene::Current().CreateNode("Canvas");
    canvas.AddComponent<eng::Canvas>();
    // A template that is its own canvas (the stand-in advertisement) is laid out as a root.
    eng::Node& laid = root->GetComponent<eng::Canvas>() ? eng::Scene::Current().Instantiate(*root, nullptr)
                                                         : canvas.AddChild(std::move(root));
    std::set<const eng::Node*> states;
    ActivateAll(laid, states);
    eng::UiSystem::Update(false);
    std::vector<const eng::Graphic*> order;
    DrawOrder(laid, order);
    for (std::size_t at = 0; at < order.size(); ++at) {
      const auto* text = dynamic_cast<const eng::Text*>(order[at]);
      if (!text || text->color.w < 0.05f) continue;  // a hidden placeholder
      const std::string where = file.filename().string() + ": " + PathOf(text->GetNode()) + " \"" + text->text() + "\"";
      std::string missing;
      const std::vector<glm::vec3> backdrops = Backdrops(order, at, states, &missing);
      EXPECT_TRUE(missing.empty()) << where << ": " << missing;
      const bool large = text->fontSize() >= (text->style() == eng::FontStyle::Bold ? kLargeBoldText : kLargeText);
      const float needed = large ? 3.0f : 4.5f;
      for (const glm::vec3& back : backdrops) {
        const glm::vec3 fg = glm::vec3(text->color) * text->color.w + back * (1.0f - text->color.w);
        const float ratio = Ratio(fg, back);
        ++checked;
        EXPECT_GE(ratio, needed) << where << ": " << ratio << ":1 on (" << back.x << ", " << back.y << ", " << back.z << ")";
        if (ratio < lowest) {
          lowest = ratio;
          lowestText = where;
        }
      }
    }
    if (laid.parent() != &canvas) eng::Scene::Current().Destroy(laid);
    eng::Scene::Current().Destroy(canvas);
  }
  EXPECT_GT(checked, 50u) << "the templates' texts were found";
  eng::Screen::width = 1080;
  eng::Screen::height = 1920;
  std::printf("lowest contrast %.2f:1 (%s), %zu text and backdrop pairs\n", lowest, lowestText.c_str(), checked);
}

TEST(TextContrastTest, RatioMatchesTheKnownPairs) {
  // Black on white is 21:1, white on the build green 2.26:1 (the fault this test guards against).
  EXPECT_NEAR(Ratio(glm::vec3(0.0f), glm::vec3(1.0f)), 21.0f, 0.01f);
  EXPECT_NEAR(Ratio(glm::vec3(1.0f), glm::vec3(0x14, 0xC8, 0x19) / 255.0f), 2.26f, 0.01f);
}

}  // namespace
}  // namespace cw
