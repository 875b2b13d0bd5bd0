// The large-text switch: saved, applied at once and at the next start, and every window survives
// it on a 450 x 800 phone: no text runs out of its box and no two texts of a window overlap.
#include <gtest/gtest.h>

#include <string>

#include "DrawnTexts.hpp"
#include "core/LocalSave.hpp"
#include "core/TextSettings.hpp"
#include "platform/scene/Node.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"
#include "ui/Finger.hpp"
#include "ui/WindowMgr.hpp"

namespace cw {
namespace {

using drawn::Frames;

class LargeTextTest : public ::testing::Test {
 protected:
  void SetUp() override { drawn::StartBuiltSite(450, 800, true); }
  void TearDown() override { drawn::RestoreScreen(); }
};

TEST_F(LargeTextTest, EveryWindowKeepsItsTextsInsideTheirBoxesAndApart) {
  ASSERT_FLOAT_EQ(eng::Text::globalScale(), TextSettings::kLargeScale) << "applied at start";
  drawn::ForEachWindow([](const drawn::WindowCase& c, const eng::Node&) {
    SCOPED_TRACE(c.what);
    drawn::ExpectNoOverflowNorOverlap(c.window);
  });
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

  drawn::StartBuiltSite(450, 800, false);
  EXPECT_FLOAT_EQ(eng::Text::globalScale(), 1.0f) << "off in the save: as designed";
}

}  // namespace
}  // namespace cw
