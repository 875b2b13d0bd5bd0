// The window's notice card: every notice is a line of it, a tap hides it, the next notice shows
// it again; notices posted before the card registered are not lost.
#include <gtest/gtest.h>

#include "app/NoticeOverlay.hpp"
#include "core/Notices.hpp"
#include "game/World.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Button.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"

namespace cw {
namespace {

TEST(NoticeOverlayTest, EveryNoticeIsShownUntilTappedAway) {
  ResetWorld();
  notices::Post("the save could not be read");
  notices::Post("the save could not be read");  // the same cause again: one line
  NoticeOverlay overlay;
  notices::SetBoard(&overlay);
  eng::Node* band = eng::Scene::Current().FindByPath("NoticeOverlay/Band");
  ASSERT_NE(band, nullptr);
  EXPECT_TRUE(band->activeSelf());
  EXPECT_EQ(overlay.shown(), "the save could not be read");
  EXPECT_EQ(band->Find("Text")->GetComponent<eng::Text>()->text(), overlay.shown());

  band->GetComponent<eng::Button>()->Click();
  EXPECT_FALSE(band->activeSelf());
  notices::Post("progress is not being kept");
  EXPECT_TRUE(band->activeSelf());
  EXPECT_EQ(overlay.shown(), "the save could not be read\nprogress is not being kept");
  ResetWorld();
}

// On a phone the card leaves the top bar in view, and its close button is a finger's size:
// a real tap on it (through the pointer, as a player's) hides the card.
TEST(NoticeOverlayTest, TheCardHangsBelowTheTopBarAndClosesWithAFingerSizedButton) {
  ResetWorld();
  eng::AssetRoot::SetRoot(CW_ASSETS_DIR);  // the caption's string table
  eng::Screen::width = 450;
  eng::Screen::height = 800;
  NoticeOverlay overlay;
  notices::SetBoard(&overlay);
  notices::Post("The save could not be read, so a new game was started. The old save was kept.");
  eng::UiSystem::Update(false);
  eng::Node* band = eng::Scene::Current().FindByPath("NoticeOverlay/Band");
  ASSERT_NE(band, nullptr);
  const auto card = band->GetComponent<eng::RectTransform>()->VisibleBounds();
  const float scale = eng::Canvas::ScreenScale();
  // Screen y grows upwards: the card's top stays below the top bar's bottom edge (180 units).
  EXPECT_LE(card[1].y, 800.0f - 180.0f * scale);
  EXPECT_GE(card[0].y, 0.0f);
  const auto close = band->Find("Close")->GetComponent<eng::RectTransform>()->VisibleBounds();
  EXPECT_GE(close[1].y - close[0].y, 48.0f) << "pixels";
  EXPECT_GE(close[1].x - close[0].x, 150.0f) << "pixels";
  EXPECT_EQ(band->Find("Close/Text")->GetComponent<eng::Text>()->text(), "Close");
  eng::PointerRouter::Tap((close[0] + close[1]) * 0.5f);
  EXPECT_FALSE(band->activeSelf());
  eng::Screen::width = 1080;
  eng::Screen::height = 1920;
  ResetWorld();
}

}  // namespace
}  // namespace cw
