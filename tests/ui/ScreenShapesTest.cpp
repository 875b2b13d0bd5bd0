// Every window at the screen shapes players hold: phones upright and turned sideways (once with
// large text, where the narrower rows of the wide layouts are tightest), and a landscape desktop
// window. No text runs out of its box or into another, a phone turned sideways
// draws no text smaller than upright, and every button takes a tap where it is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DrawnTexts.hpp"
#include "core/ADRewardType.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/scene/Node.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/Layout.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"
#include "rewards/ADRewardInfo.hpp"
#include "rewards/ADRewardMgr.hpp"
#include "ui/Finger.hpp"
#include "ui/WindowMgr.hpp"

namespace cw {
namespace {

struct Shape {
  const char* name;
  int width, height;
  bool largeText = false;  // the settings window's large-text switch on
};

constexpr std::array<Shape, 5> kShapes{{{"portrait 450x800", 450, 800},
                                        {"portrait 390x844", 390, 844},
                                        {"landscape 844x390", 844, 390},
                                        {"landscape 1280x720", 1280, 720},
                                        {"landscape 844x390 large text", 844, 390, true}}};

using drawn::Frames;
using drawn::WindowCase;
using drawn::ForEachWindow;

/// A game at `width` x `height` with a few facilities built (levels and queues in the lists), every timed
/// offer up on the main screen.
void StartGame(int width, int height, bool largeText = false) {
  drawn::StartBuiltSite(width, height, largeText);
  for (ADRewardType type : {ADRewardType::Manager, ADRewardType::CarWorker, ADRewardType::Resources})
    ADRewardMgr::Instance().GetInfo(type)->Show();
  Frames(60);
}

bool IsUnder(const eng::Node* node, const eng::Node& root) {
  for (; node; node = node->parent())
    if (node == &root) return true;
  return false;
}

class ScreenShapesTest : public ::testing::TestWithParam<Shape> {
 protected:
  void TearDown() override { drawn::RestoreScreen(); }
};

TEST_P(ScreenShapesTest, EveryWindowKeepsItsTextsInsideTheirBoxesAndApart) {
  StartGame(GetParam().width, GetParam().height, GetParam().largeText);
  ForEachWindow([](const WindowCase& c, const eng::Node&) {
    SCOPED_TRACE(c.what);
    drawn::ExpectNoOverflowNorOverlap(c.window);
  });
}

TEST_P(ScreenShapesTest, EveryButtonTakesTheTapWhereItIsDrawn) {
  StartGame(GetParam().width, GetParam().height, GetParam().largeText);
  const glm::vec2 screen(static_cast<float>(eng::Screen::width), static_cast<float>(eng::Screen::height));
  ForEachWindow([&](const WindowCase& c, const eng::Node& root) {
    eng::UiSystem::Update(false);
    std::vector<eng::Button*> buttons;
    root.GetComponentsInChildren(buttons, false);
    int checked = 0;
    for (eng::Button* button : buttons) {
      const eng::Node& node = button->GetNode();
      const auto* rect = node.GetComponent<eng::RectTransform>();
      // The catch-all behind a window that closes on a tap around it is covered on purpose.
      if (!button->interactable || !rect || !rect->laidOut() || node.name() == "EmptyClose") continue;
      const auto visible = rect->VisibleBounds();
      if (visible[1].x <= visible[0].x || visible[1].y <= visible[0].y) continue;  // scrolled out of its list
      const glm::vec2 centre = (visible[0] + visible[1]) * 0.5f;
      const std::string path = drawn::PathOf(node);
      EXPECT_TRUE(centre.x > 0 && centre.y > 0 && centre.x < screen.x && centre.y < screen.y)
          << c.what << ": " << path << " lies off the screen at " << centre.x << "," << centre.y;
      const eng::Graphic* hit = eng::UiSystem::Raycast(centre);
      EXPECT_TRUE(hit && IsUnder(&hit->GetNode(), node))
          << c.what << ": a tap on " << path << " lands on " << (hit ? drawn::PathOf(hit->GetNode()) : std::string("nothing"));
      ++checked;
    }
    if (c.window != std::string("TopWindow")) {
      EXPECT_GT(checked, 0) << c.what << " shows no button";
    }
  });
}

TEST_P(ScreenShapesTest, TheMainButtonsOpenTheirWindowsAndTheCloseButtonsShutThem) {
  StartGame(GetParam().width, GetParam().height, GetParam().largeText);
  struct Tap {
    const char* open;
    const char* window;
    const char* close;
  };
  const Tap taps[] = {{"Win_MainWindow/Root/Button/BtnFac", "FacilityWindow", "Win_FacilityWindow/Root/Facility/Top/btnClose"},
                      {"Win_MainWindow/Root/BtnSettings", "SettingsWindow", "Win_SettingsWindow/Root/Top/btnClose"}};
  for (const Tap& tap : taps) {
    const finger::TapOutcome opened = finger::TapUi(tap.open);
    ASSERT_TRUE(opened.tapped) << tap.open << ": " << opened.refusal;
    Frames(20);
    EXPECT_TRUE(WindowMgr::Instance().IsOpen(tap.window)) << tap.open;
    const finger::TapOutcome closed = finger::TapUi(tap.close);
    ASSERT_TRUE(closed.tapped) << tap.close << ": " << closed.refusal;
    Frames(120);  // past the interstitial a closed window may be followed by
    EXPECT_FALSE(WindowMgr::Instance().IsOpen(tap.window)) << tap.close;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShapesTest, ::testing::ValuesIn(kShapes), [](const auto& shape) {
  std::string name = shape.param.name;
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
});

/// The smallest font each window draws, in screen pixels.
std::map<std::string, float> SmallestText(int width, int height) {
  StartGame(width, height);
  std::map<std::string, float> smallest;
  ForEachWindow([&](const WindowCase& c, const eng::Node& root) {
    float least = 1e9f;
    for (const drawn::Laid& t : drawn::DrawnTexts(root)) least = std::min(least, t.pixels);
    smallest[c.what] = least;
  });
  return smallest;
}

TEST(ScreenTurnTest, AWindowTurnedSidewaysDrawsNoTextSmallerThanUpright) {
  // Each landscape shape against the same device held upright.
  for (const Shape& shape : kShapes) {
    if (shape.width <= shape.height || shape.largeText) continue;
    SCOPED_TRACE(shape.name);
    const std::map<std::string, float> upright = SmallestText(shape.height, shape.width);
    const std::map<std::string, float> sideways = SmallestText(shape.width, shape.height);
    ASSERT_EQ(upright.size(), sideways.size());
    for (const auto& [what, pixels] : upright) {
      EXPECT_GT(pixels, 8.0f) << what << " upright draws text";
      EXPECT_GE(sideways.at(what), pixels - 0.01f) << what << ": " << sideways.at(what) << " px sideways, " << pixels << " upright";
    }
  }
  drawn::RestoreScreen();
}

TEST(ScreenTurnTest, TurningTheScreenSwapsTheLayoutBothWays) {
  // A phone turned while the facility window is open, scrolled to its end, and turned back.
  StartGame(390, 844);
  WindowMgr::Instance().OpenWindow("FacilityWindow");
  Frames(20);
  eng::Node* root = WindowMgr::Instance().GetWindow("FacilityWindow")->GetNode().Find("Root");
  ASSERT_NE(root, nullptr);
  auto* panel = root->GetComponent<eng::RectTransform>();
  eng::UiSystem::Update(false);
  const glm::vec2 upright = panel->rectSize();
  auto* content = root->Find("Scroll View/Viewport/Content");
  ASSERT_NE(content, nullptr);
  root->Find("Scroll View")->GetComponent<eng::ScrollRect>()->ScrollBy({0.0f, 1e6f});
  eng::Screen::width = 844;
  eng::Screen::height = 390;
  Frames(2);
  eng::UiSystem::Update(false);
  EXPECT_GT(panel->rectSize().x, panel->rectSize().y) << "a wide panel";
  // The list, shorter in two columns, is still in range: its last row reaches the viewport's bottom.
  const auto* viewport = content->parent()->GetComponent<eng::RectTransform>();
  const auto* list = content->GetComponent<eng::RectTransform>();
  EXPECT_LE(content->localPosition().y, std::max(0.0f, list->rectSize().y - viewport->rectSize().y) + 0.5f);
  drawn::ExpectNoOverflowNorOverlap("FacilityWindow");
  eng::Screen::width = 390;
  eng::Screen::height = 844;
  Frames(2);
  eng::UiSystem::Update(false);
  EXPECT_EQ(panel->rectSize(), upright) << "back as it was";
  drawn::ExpectNoOverflowNorOverlap("FacilityWindow");
  drawn::RestoreScreen();
}

}  // namespace
}  // namespace cw
