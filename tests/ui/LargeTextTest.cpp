// The large-text switch: saved, applied at once and at the next start, and every window survives
// it on a 450 x 800 phone: no text runs out of its box and no two texts of a window overlap.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/GameStateMgr.hpp"
#include "game/Launch.hpp"
#include "core/LocalSave.hpp"
#include "core/TextSettings.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/scene/Node.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/gfx/Font.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"
#include "core/ADRewardType.hpp"
#include "ui/AdsWindow.hpp"
#include "ui/Finger.hpp"
#include "ui/GameOverWindow.hpp"
#include "ui/MsgTipWindow.hpp"
#include "ui/WindowMgr.hpp"
#include "DrawnTexts.hpp"

namespace cw {
namespace {

class LargeTextTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(true); }
  void TearDown() override {
    eng::Screen::width = 1080;
    eng::Screen::height = 1920;
    ResetWorld();
  }
  /// A phone-sized game, a few facilities built so the lists carry levels and queues.
  static void Start(bool large) {
    ResetWorld();
    eng::Screen::width = 450;
    eng::Screen::height = 800;
    eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
    LocalSave::SetInt(TextSettings::LARGE_TEXT_KEY, large ? 1 : 0);
    for (int facility = 1000; facility <= 1004; ++facility) {
      LocalSave::SetInt("FACILITY_LEVEL_" + std::to_string(facility), 3);
      LocalSave::SetInt("FACILITY_STATE_" + std::to_string(facility), 3);
    }
    eng::Scene::Current().CreateNode("Launch").AddComponent<Launch>();
    Frames(90);
    ASSERT_EQ(GameStateMgr::Instance().curState, GameState::Main);
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) eng::FrameDriver::Step(1.0f / 30.0f);
  }
};

TEST_F(LargeTextTest, EveryWindowKeepsItsTextsInsideTheirBoxesAndApart) {
  ASSERT_FLOAT_EQ(eng::Text::globalScale(), TextSettings::kLargeScale) << "applied at start";
  struct Case {
    const char* window;
    std::function<void()> open;
  };
  WindowMgr& windows = WindowMgr::Instance();
  const std::vector<Case> cases = {
      {"MainWindow", [] {}},
      {"TopWindow", [] {}},
      {"FacilityWindow", [&] { windows.OpenWindow("FacilityWindow"); }},
      {"CarWindow", [&] { windows.OpenWindow("CarWindow"); }},
      {"SettingsWindow", [&] { windows.OpenWindow("SettingsWindow"); }},
      {"RateWindow", [&] { windows.OpenWindow("RateWindow"); }},
      {"MsgTipWindow", [] { MsgTipWindow::ShowTip("Queue Max"); }},
      {"AdsWindow", [] { AdsWindow::OpenWindow(ADRewardType::Manager, [] {}); }},
      {"AdsWindow", [] { AdsWindow::OpenOfflineWindow(3 * 3600); }},
      {"GameOverWindow", [] { GameOverWindow::Show(1); }},
  };
  for (const Case& c : cases) {
    c.open();
    Frames(20);  // past the opening animation
    ASSERT_TRUE(windows.IsOpen(c.window)) << c.window;
    drawn::ExpectNoOverflowNorOverlap(c.window);
    if (c.window != std::string("MainWindow") && c.window != std::string("TopWindow")) windows.CloseWindow(c.window);
    Frames(20);
  }
}

TEST_F(LargeTextTest, TheSwitchIsSavedAppliedAtOnceAndAtTheNextStart) {
  WindowMgr::Instance().OpenWindow("SettingsWindow");
  Frames(20);
  const char* row = "Win_SettingsWindow/Root/Rows/LargeText/btnToggle";
  // The size the title is drawn at now.
  auto titleSize = [] {
    eng::UiSystem::Update(false);
    eng::Node* node = WindowMgr::Instance().GetWindow("SettingsWindow")->GetNode().Find("Root/Top/Title");
    const auto* rect = node->GetComponent<eng::RectTransform>();
    auto* text = node->GetComponent<eng::Text>();
    text->Layout(rect->rectSize(), rect->pivot);
    return text->shownFontSize();
  };
  const float large = titleSize();
  ASSERT_TRUE(finger::TapUi(row).tapped);
  EXPECT_EQ(LocalSave::GetInt(TextSettings::LARGE_TEXT_KEY, -1), 0);
  EXPECT_FLOAT_EQ(titleSize(), 76.0f) << "as designed";
  EXPECT_GT(large, 76.0f * 1.2f) << "the title had room to grow";
  ASSERT_TRUE(finger::TapUi(row).tapped);
  EXPECT_EQ(LocalSave::GetInt(TextSettings::LARGE_TEXT_KEY, -1), 1);
  EXPECT_FLOAT_EQ(eng::Text::globalScale(), TextSettings::kLargeScale);

  Start(false);
  EXPECT_FLOAT_EQ(eng::Text::globalScale(), 1.0f) << "off in the save: as designed";
}

}  // namespace
}  // namespace cw
