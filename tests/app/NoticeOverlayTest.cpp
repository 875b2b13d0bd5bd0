// The window's notice band: every notice is a line of it, a tap hides it, the next notice shows
// it again; notices posted before the band registered are not lost.
#include <gtest/gtest.h>

#include "app/NoticeOverlay.hpp"
#include "core/Notices.hpp"
#include "game/World.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Graphic.hpp"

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

}  // namespace
}  // namespace cw
