/*
 * Checks small helpers for timestamps, colour parsing, node and component lookup, sprites and
 * label text. Tables of inputs cover the rounding, colour and text rules, while the other tests
 * walk through a short scene. Failure paths matter as much as results: missing or malformed input
 * must give a defined value and, for colours and sprites, exact error messages, which a log
 * capture collects. The tests work on global state such as the current scene, the clock source and
 * the asset root, so each prepares what it needs before calling a helper.
 */
#include <gtest/gtest.h>

#include "core/TimeMgr.hpp"
#include "core/ToolMgr.hpp"
#include "core/Util.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/gfx/SpriteAtlas.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/time/Time.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"

namespace cw {
namespace {

class ToolsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetWorld(); }
};

TEST_F(ToolsTest, TimeStampRoundsHalfToEven) {
  struct Case {
    double now;
    // True asks for whole seconds, false for milliseconds.
    bool seconds;
    std::int64_t expected;
  };
  // Ties go to the even neighbour: 1000.5 gives 1000, where rounding half up would give 1001, and
  // 1001.5 gives 1002. Values off the tie, such as 1000.7, go to the nearest.
  const Case cases[] = {
      {1000.5, true, 1000}, {1001.5, true, 1002}, {1000.7, true, 1001}, {1000.49, true, 1000},
      {1700000000.25, false, 1700000000250}, {0.0005, false, 0},  // 0.5 ms, to the even 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    eng::WallClock::SetSource([&] { return c.now; });
    EXPECT_EQ(TimeMgr::GetTimeStamp(c.seconds), c.expected);
  }
  // Negative ties follow the same rule: -0.5 lies between -1 and 0 and goes to 0, while -1.5 goes
  // to -2.
  EXPECT_EQ(TimeMgr::RoundHalfToEven(-0.5), 0);
  EXPECT_EQ(TimeMgr::RoundHalfToEven(-1.5), -2);
  EXPECT_EQ(TimeMgr::RoundHalfToEven(2.5), 2);
}

TEST_F(ToolsTest, HexToColor) {
  struct Case {
    const char* text;
    glm::vec4 expected;
    bool fails;
  };
  // Each pair of digits is divided by 255, and alpha is 1 unless a fourth pair gives it. In the
  // short form each digit is doubled, so the 8 in #F80 becomes 0x88. A colour name works without
  // the hash, but bare digits fail, as does a wrong digit count.
  const Case cases[] = {
      {"#457BFF", {0x45 / 255.0f, 0x7B / 255.0f, 1.0f, 1.0f}, false},
      {"#14C819", {0x14 / 255.0f, 0xC8 / 255.0f, 0x19 / 255.0f, 1.0f}, false},
      {"#14c819", {0x14 / 255.0f, 0xC8 / 255.0f, 0x19 / 255.0f, 1.0f}, false},
      {"#FF000080", {1.0f, 0.0f, 0.0f, 0x80 / 255.0f}, false},
      {"#F80", {1.0f, 0x88 / 255.0f, 0.0f, 1.0f}, false},
      {"red", {1.0f, 0.0f, 0.0f, 1.0f}, false},
      {"457BFF", {}, true},
      {"#457BF", {}, true},
      {"#GG0000", {}, true},
      {"", {}, true},
      {"#", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    eng::log::LogCapture log;
    const glm::vec4 got = ToolMgr::Instance().HexToColor(c.text);
    if (c.fails) {
      // A failure gives zero in all four channels, alpha included, so it differs from opaque
      // black.
      EXPECT_EQ(got, glm::vec4(0.0f));
      EXPECT_EQ(log.Messages(eng::log::Level::Error), (std::vector<std::string>{"Hex " + std::string(c.text) + " To Color Failed!"}));
    } else {
      for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i], c.expected[i]) << i;
      // A successful parse must log nothing at any level.
      EXPECT_TRUE(log.Entries().empty());
    }
  }
}

TEST_F(ToolsTest, ShowRateLogsAndIsRecorded) {
  eng::log::LogCapture log;
  ToolMgr::Instance().ShowRate();
  EXPECT_EQ(log.Messages(eng::log::Level::Info), (std::vector<std::string>{"Show Rate"}));
  EXPECT_EQ(ToolMgr::Instance().showRateCalls(), 1);
}

TEST_F(ToolsTest, NodeHelpers) {
  eng::Node& root = eng::Scene::Current().CreateNode("Win");
  eng::Node& btn = root.AddChild("Root").AddChild("Button");
  btn.AddComponent<eng::Camera>();
  // The path starts below the node passed in, so "Win" itself is not part of it.
  EXPECT_EQ(Util::GetChildControl<eng::Camera>(&root, "Root/Button"), btn.GetComponent<eng::Camera>());
  EXPECT_EQ(Util::GetChildControl<eng::Camera>(&root, "Root"), nullptr);          // no such component
  EXPECT_EQ(Util::GetChildControl<eng::Camera>(&root, "Root/Missing"), nullptr);  // no such node
  EXPECT_EQ(Util::GetChildControl<eng::Camera>(nullptr, "Root"), nullptr);

  eng::Node& plain = root.AddChild("Plain");
  eng::Camera& added = Util::AddMissingComponent<eng::Camera>(plain);
  // The second call has to return the component already there; the count of 1 below confirms that
  // none was added.
  EXPECT_EQ(&Util::AddMissingComponent<eng::Camera>(plain), &added);
  EXPECT_EQ(plain.components().size(), 1u);

  Util::SetExpandActive(&plain, false);
  EXPECT_FALSE(plain.activeSelf());
  // Repeating the same value shows that the call sets the state and does not toggle it.
  Util::SetExpandActive(&plain, false);
  EXPECT_FALSE(plain.activeSelf());
  Util::SetExpandActive(nullptr, true);
}


TEST(UtilInterfaceTest, SetSpriteFindsAtlasSpritesAndClearsOnAMissingOne) {
  // This suite has no fixture, so the test resets the world itself.
  ResetWorld();
  eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
  eng::Node& n = eng::Scene::Current().CreateNode("Icon");
  n.AddComponent<eng::RectTransform>();
  auto& image = n.AddComponent<eng::Image>();
  Util::SetSprite(&image, "MGlassPoint", "UI", true);
  ASSERT_NE(image.sprite(), nullptr);
  EXPECT_EQ(image.sprite()->name, "MGlassPoint");
  // The last argument was true, so the node's size has become the sprite's own size.
  EXPECT_EQ(n.GetComponent<eng::RectTransform>()->sizeDelta, glm::vec2(image.sprite()->size));

  eng::log::LogCapture log;
  // The image still holds MGlassPoint here, so the null check below proves that a failed lookup
  // clears the old sprite. Two errors follow in order, the loader's and then the helper's.
  Util::SetSprite(&image, "NoSuchIcon", "UI", false);
  EXPECT_EQ(image.sprite(), nullptr);
  EXPECT_EQ(log.Messages(eng::log::Level::Error),
            (std::vector<std::string>{"Load_UISprite: sprite = Atlas/UI/NoSuchIcon, failed!", "Sprite is null UI/NoSuchIcon"}));
  Util::SetSprite(nullptr, "MGlassPoint", "UI", false);  // no image: nothing at all
}

TEST(UtilInterfaceTest, SetTextComposesPositionalPlaceholders) {
  struct Case {
    const char* format;
    std::string expected;
  };
  // With the arguments 3 and "10", a placeholder may repeat or come out of order, so {1}{0}{1}
  // gives 10310. Doubled braces produce literal ones, and an index without an argument or a brace
  // that forms no placeholder stays as written.
  const Case cases[] = {
      {"{0}/{1}", "3/10"},
      {"Lv.{0} -> Lv.{1}", "Lv.3 -> Lv.10"},
      {"{1}{0}{1}", "10310"},
      {"{{0}} is {0}", "{0} is 3"},
      {"{2} stays", "{2} stays"},
      {"{x} {", "{x} {"},
  };
  eng::Scene::Reset();
  eng::Node& n = eng::Scene::Current().CreateNode("Label");
  n.AddComponent<eng::RectTransform>();
  auto& text = n.AddComponent<eng::Text>();
  for (const auto& c : cases) {
    Util::SetText(&text, c.format, 3, "10");
    EXPECT_EQ(text.text(), c.expected) << c.format;
  }
  // Fewer arguments than the call before: the earlier ones' text must not fill the gap.
  Util::SetText(&text, "{0}:{1}", 7);
  EXPECT_EQ(text.text(), "7:{1}");
  // A null label must be ignored; the test passes if the call simply returns.
  Util::SetText(nullptr, "{0}", 1);
}

}  // namespace
}  // namespace cw
