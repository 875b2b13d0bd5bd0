/*
 * Drives the interface with simulated pointer events and explicit layout passes on a 1080 by 1920
 * screen, then checks clicks, screen rectangles, glyph counts and draw batches. Presses go through
 * PointerRouter, where the interface comes before the scene consumer, so a scene count of zero
 * shows that the interface kept the press. The router, the screen size and the current scene are
 * global state, which the fixture sets up again before each test. Tests that read rectangles call
 * UiSystem::Update(false) once the tree is built, and the one that reads the draw list passes
 * true.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/assets/AssetRoot.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/gfx/SpriteAtlas.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/Layout.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"

namespace eng {
namespace {

// Catches what the interface lets through, as scene taps would.
struct SceneTaps : PointerConsumer {
  // Presses that got past the interface since the fixture was built or a test last zeroed the
  // count.
  int presses = 0;
  bool OnPress(const PointerEvent&) override {
    ++presses;
    return true;
  }
};

class UiTest : public ::testing::Test {
 protected:
  // The router is emptied before the interface and scene_ join it, so no consumer from an earlier
  // test can take a press. The screen size is fixed here because the pixels the tests expect are
  // worked out from it.
  void SetUp() override {
    Scene::Reset();
    PointerRouter::Reset();
    Screen::width = 1080;
    Screen::height = 1920;
    UiSystem::Attach();
    PointerRouter::Add(scene_, PointerRouter::kScene);
    canvas_ = &Scene::Current().CreateNode("Canvas");
    canvas_->AddComponent<Canvas>();
  }
  // The router refers to scene_, a member of this fixture, so it has to let go before the fixture
  // is destroyed.
  void TearDown() override { PointerRouter::Reset(); }

  // A rectangle of `size` centred at `pos` (canvas units from the canvas centre).
  Node& Rect(Node& parent, const std::string& name, glm::vec2 pos, glm::vec2 size) {
    Node& n = parent.AddChild(name);
    auto& rt = n.AddComponent<RectTransform>();
    rt.sizeDelta = size;
    n.SetLocalPosition({pos, 0.0f});
    return n;
  }
  // Makes a button of 200 by 100 whatever the parent's size. The listener holds `clicks` by
  // reference, so the counter must outlive every click the button can still receive.
  Button& MakeButton(Node& parent, const std::string& name, glm::vec2 pos, int& clicks) {
    Node& n = Rect(parent, name, pos, {200, 100});
    n.AddComponent<Image>();
    auto& b = n.AddComponent<Button>();
    b.AddListener([&clicks] { ++clicks; });
    return b;
  }
  // The screen centre in pixels, which is also where a Rect at {0, 0} on the canvas has its
  // middle.
  static glm::vec2 Centre() { return {540, 960}; }
  static void Press(glm::vec2 p) { PointerRouter::Dispatch({PointerPhase::Press, p}); }
  static void Move(glm::vec2 p) { PointerRouter::Dispatch({PointerPhase::Move, p}); }
  static void Release(glm::vec2 p) { PointerRouter::Dispatch({PointerPhase::Release, p}); }

  SceneTaps scene_;
  Node* canvas_ = nullptr;
};

TEST_F(UiTest, ClickNeedsPressAndReleaseOnTheButtonWithoutDragging) {
  // The tolerance is a fraction of the screen width, so the cases scale from it instead of naming
  // pixels.
  const float tol = UiSystem::kDragTolerance * 1080.0f;
  struct Case {
    const char* name;
    std::vector<glm::vec2> moves;
    glm::vec2 release;
    int clicks;
  };
  // The button spans 440 to 640 across, so a release 300 to the right of 540 lands at 840, outside
  // it. The last case ends back on the button and still expects no click: once a drag has passed
  // the tolerance, returning does not undo it.
  const glm::vec2 c = Centre();
  const Case cases[] = {
      {"tap", {}, c, 1},
      {"small jitter", {c + glm::vec2(tol * 0.5f, 0)}, c + glm::vec2(tol * 0.5f, 0), 1},
      {"released outside", {}, c + glm::vec2(300, 0), 0},
      {"dragged away and back", {c + glm::vec2(tol * 2, 0), c}, c, 0},
  };
  for (const Case& k : cases) {
    int clicks = 0;
    // The holder has no Image, so it takes no press itself; destroying it at the end of the case
    // removes the button, and the next case starts with a single button under the pointer.
    Node& holder = Rect(*canvas_, k.name, {0, 0}, {1080, 1920});
    Button& b = MakeButton(holder, "Button", {0, 0}, clicks);
    Press(c);
    EXPECT_TRUE(b.pressed()) << k.name;
    for (glm::vec2 m : k.moves) Move(m);
    Release(k.release);
    EXPECT_EQ(clicks, k.clicks) << k.name;
    // The pressed state has to end with the release even when no click came of it.
    EXPECT_FALSE(b.pressed()) << k.name;
    Scene::Current().Destroy(holder);
  }
  EXPECT_EQ(scene_.presses, 0);
}

TEST_F(UiTest, TopmostTargetTakesThePressAndNonBlockingGroupsLetItThrough) {
  int clicks = 0;
  MakeButton(*canvas_, "Button", {0, 0}, clicks);
  // A panel drawn later (a later sibling) covers the button.
  Node& panel = Rect(*canvas_, "Panel", {0, 0}, {600, 600});
  // The Image is what makes the panel catch presses; a bare rectangle would let them through to
  // the button.
  panel.AddComponent<Image>();
  PointerRouter::Tap(Centre());
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(scene_.presses, 0) << "the panel keeps the press from the scene";

  // With blocking off the panel is still drawn over the button, but the press goes on to the next
  // target below, which is the button and not the scene.
  panel.AddComponent<CanvasGroup>().blocksRaycasts = false;
  PointerRouter::Tap(Centre());
  EXPECT_EQ(clicks, 1);

  // Sibling order decides: the button moved above a blocking panel is reachable again.
  panel.GetComponent<CanvasGroup>()->blocksRaycasts = true;
  // Child 0 is the button, because it was created before the panel.
  canvas_->GetChild(0)->SetAsLastSibling();
  PointerRouter::Tap(Centre());
  EXPECT_EQ(clicks, 2);

  // The panel reaches from 240 to 840 across and the button lies within it, so this point misses
  // both and the scene receives its first press of the test.
  PointerRouter::Tap({20, 20});  // nothing of the interface there
  EXPECT_EQ(scene_.presses, 1);
}

TEST_F(UiTest, HigherLayersAreOnTopWhateverTheirCreationOrder) {
  int modalClicks = 0, normalClicks = 0;
  Node& modal = Scene::Current().CreateNode("Modal");
  // The modal canvas is created first on purpose: if creation order decided, the later normal
  // canvas would win the tap at the same spot.
  modal.AddComponent<Canvas>().layer = UiLayer::Modal;
  MakeButton(modal, "Ok", {0, 0}, modalClicks);
  Node& later = Scene::Current().CreateNode("NormalLater");
  later.AddComponent<Canvas>().layer = UiLayer::Normal;
  MakeButton(later, "Behind", {0, 0}, normalClicks);
  PointerRouter::Tap(Centre());
  EXPECT_EQ(modalClicks, 1);
  EXPECT_EQ(normalClicks, 0);
}

TEST_F(UiTest, DisabledButtonsAndGroupsSwallowPressesWithoutClicking) {
  int clicks = 0;
  Button& b = MakeButton(*canvas_, "Button", {0, 0}, clicks);
  // Each switch is tried alone: the button is enabled again before the group above it is disabled,
  // so the second tap can only be stopped by the group.
  b.interactable = false;
  PointerRouter::Tap(Centre());
  b.interactable = true;
  // The group sits on the canvas, not on the button, so this also checks that the setting reaches
  // descendants.
  canvas_->AddComponent<CanvasGroup>().interactable = false;
  PointerRouter::Tap(Centre());
  EXPECT_EQ(clicks, 0);
  // A disabled button still counts as a target; otherwise tapping it would act on the scene behind
  // it.
  EXPECT_EQ(scene_.presses, 0);
  canvas_->GetComponent<CanvasGroup>()->interactable = true;
  PointerRouter::Tap(Centre());
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ListenersChangedDuringAClickTakeEffectAsDocumented) {
  Node& n = Rect(*canvas_, "Button", {0, 0}, {100, 100});
  auto& b = n.AddComponent<Button>();
  std::vector<std::string> calls;
  // Captured by reference because the id is known only after the second AddListener returns, which
  // is later than the first listener is written but before it runs.
  int second = 0;
  b.AddListener([&] {
    calls.push_back("first");
    b.RemoveListener(second);
    b.AddListener([&] { calls.push_back("added"); });
  });
  second = b.AddListener([&] { calls.push_back("second"); });
  b.Click();
  // A listener removed during a click is skipped in that same click, and one added during it waits
  // for the next, so only "first" is recorded.
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  calls.clear();
  // Clears both "first" and the listener it added, so the next click must record nothing.
  b.RemoveAllListeners();
  b.Click();
  EXPECT_TRUE(calls.empty());
  // A template copy carries no listeners of the original.
  Button copy(b);
  EXPECT_EQ(copy.listenerCount(), 0u);
}

TEST_F(UiTest, AnchorsPivotAndScaleGiveTheRectangle) {
  struct Case {
    glm::vec2 anchorMin, anchorMax, pivot, size, pos;
    glm::vec2 expectMin, expectMax;  // screen pixels
  };
  // The size is the anchored span plus sizeDelta, and the position moves the pivot away from its
  // anchor. In the third case the anchors span the whole screen, so -100 and -200 leave 980 by
  // 1720, centred from (50, 100) to (1030, 1820). In the second, the top left corner is pinned 10
  // pixels in from the screen's top left, at (10, 1910).
  const Case cases[] = {
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {440, 910}, {640, 1010}},
      {{0, 1}, {0, 1}, {0, 1}, {200, 100}, {10, -10}, {10, 1810}, {210, 1910}},
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -200}, {0, 0}, {50, 100}, {1030, 1820}},
      {{0, 0}, {1, 0}, {0.5f, 0}, {0, 150}, {0, 20}, {0, 20}, {1080, 170}},
  };
  for (const Case& k : cases) {
    Node& n = canvas_->AddChild("R");
    auto& rt = n.AddComponent<RectTransform>();
    rt.anchorMin = k.anchorMin;
    rt.anchorMax = k.anchorMax;
    rt.pivot = k.pivot;
    rt.sizeDelta = k.size;
    n.SetLocalPosition({k.pos, 0});
    UiSystem::Update(false);
    // Corner 0 is the bottom left and corner 2 the top right, with y growing upwards.
    EXPECT_EQ(rt.screenCorners()[0], k.expectMin);
    EXPECT_EQ(rt.screenCorners()[2], k.expectMax);
    Scene::Current().Destroy(n);
  }
  // Half the screen's pixels: everything scales with the window, laid out at the reference size.
  Screen::width = 540;
  Screen::height = 960;
  Node& n = Rect(*canvas_, "Half", {0, 0}, {200, 100});
  // The local scale of 2 cancels the window's scale of one half, so the rectangle measures 200 by
  // 100 pixels around the new centre (270, 480).
  n.SetLocalScale({2, 2, 1});
  UiSystem::Update(false);
  const auto& rt = *n.GetComponent<RectTransform>();
  EXPECT_EQ(rt.screenCorners()[0], glm::vec2(170, 430));
  EXPECT_EQ(rt.screenCorners()[2], glm::vec2(370, 530));
}

TEST_F(UiTest, LayoutGroupStacksActiveCopiesOfARowTemplate) {
  Node& list = Rect(*canvas_, "Content", {0, 0}, {400, 100});
  auto& lg = list.AddComponent<LayoutGroup>();
  lg.spacing = 10;
  lg.fitContent = true;
  std::vector<Node*> rows;
  for (int i = 0; i < 4; ++i) rows.push_back(&Rect(list, "Row" + std::to_string(i), {0, 0}, {300, 50}));
  // An inactive row must take neither its height nor a gap: three rows of 50 and two gaps of 10
  // make 170, and row 2 follows row 0 at a distance of 60.
  rows[1]->SetActive(false);
  UiSystem::Update(false);
  EXPECT_FLOAT_EQ(list.GetComponent<RectTransform>()->rectSize().y, 3 * 50 + 2 * 10);
  const float top = list.GetComponent<RectTransform>()->screenCorners()[1].y;
  EXPECT_FLOAT_EQ(rows[0]->GetComponent<RectTransform>()->screenCorners()[1].y, top);
  EXPECT_FLOAT_EQ(rows[2]->GetComponent<RectTransform>()->screenCorners()[1].y, top - 60);
  EXPECT_FLOAT_EQ(rows[3]->GetComponent<RectTransform>()->screenCorners()[1].y, top - 120);
  // Half of the row's 300 lies left of the centre at 540, which gives 390.
  EXPECT_FLOAT_EQ(rows[3]->GetComponent<RectTransform>()->screenCorners()[0].x, 390);  // centred across
}

TEST_F(UiTest, ScrollRectFollowsTheDragWithinItsRangeAndCancelsTheClick) {
  Node& view = Rect(*canvas_, "Scroll View", {0, 0}, {600, 400});
  view.AddComponent<ScrollRect>();
  view.AddComponent<Image>();
  Node& viewport = view.AddChild("Viewport");
  auto& vrt = viewport.AddComponent<RectTransform>();
  vrt.anchorMin = {0, 0};
  vrt.anchorMax = {1, 1};
  vrt.sizeDelta = {0, 0};
  Node& content = Rect(viewport, "Content", {0, 0}, {600, 0});
  auto& crt = *content.GetComponent<RectTransform>();
  // Anchor and pivot both sit at the top edge, so a local y of 0 shows the start of the list and a
  // growing y scrolls towards its end.
  crt.anchorMin = crt.anchorMax = {0.5f, 1.0f};
  crt.pivot = {0.5f, 1.0f};
  content.AddComponent<LayoutGroup>().fitContent = true;
  int clicks = 0;
  for (int i = 0; i < 10; ++i) MakeButton(content, "Row", {0, 0}, clicks);
  // The content was created with height 0; this pass lets the layout group stretch it to 1000,
  // from which the scroll range follows.
  UiSystem::Update(false);
  // At y 1110 the press is inside the view, which ends at 1160, and on the first row, so the drag
  // also has a click to cancel.
  const glm::vec2 start = Centre() + glm::vec2(0, 150);
  Press(start);
  Move(start + glm::vec2(0, 300));
  Release(start + glm::vec2(0, 300));
  EXPECT_FLOAT_EQ(content.localPosition().y, 300);
  EXPECT_EQ(clicks, 0);
  Press(start);
  Move(start + glm::vec2(0, 5000));
  Release(start + glm::vec2(0, 5000));
  // The second drag starts from 300 and asks for 5000 more, but is held at the end of the range,
  // 600.
  EXPECT_FLOAT_EQ(content.localPosition().y, 1000 - 400) << "ten rows of 100 in a 400 high view";
}

// A press on a row scrolled out of its list's viewport must reach what is visible there (a close
// button above the list, the scene below it), never the hidden row.
TEST_F(UiTest, RowsClippedByTheViewportTakeNoPress) {
  int closes = 0, rows = 0;
  MakeButton(*canvas_, "Close", {0, 300}, closes);  // above the list, drawn before it
  Node& view = Rect(*canvas_, "Scroll View", {0, 0}, {600, 400});
  view.AddComponent<ScrollRect>();
  Node& viewport = view.AddChild("Viewport");
  auto& vrt = viewport.AddComponent<RectTransform>();
  vrt.anchorMin = {0, 0};
  vrt.anchorMax = {1, 1};
  vrt.sizeDelta = {0, 0};
  // The mask is what confines drawing and presses to the viewport, from 760 to 1160 in screen
  // height.
  viewport.AddComponent<RectMask>();
  Node& content = Rect(viewport, "Content", {0, 0}, {600, 0});
  auto& crt = *content.GetComponent<RectTransform>();
  crt.anchorMin = crt.anchorMax = {0.5f, 1.0f};
  crt.pivot = {0.5f, 1.0f};
  content.AddComponent<LayoutGroup>().fitContent = true;
  for (int i = 0; i < 10; ++i) MakeButton(content, "Row", {0, 0}, rows);
  // Scrolled by 250: the first rows now lie over the close button, outside the viewport.
  content.SetLocalPosition({0, 250, 0});
  // The content's top is now at 1160 + 250 = 1410, so row 0 spans 1310 to 1410, row 1 1210 to
  // 1310, row 2 1110 to 1210 and row 3 1010 to 1110.
  UiSystem::Update(false);
  Node& firstRow = *content.GetChild(0);
  // Bounds with the upper edge at or below the lower one mean that nothing of the row is visible.
  const auto [lo, hi] = firstRow.GetComponent<RectTransform>()->VisibleBounds();
  EXPECT_TRUE(hi.y <= lo.y) << "row 0 is scrolled out of view";
  struct Case {
    const char* name;
    glm::vec2 at;  // screen pixels
    int closes, rows, scene;
  } const cases[] = {
      {"over the close button, where row 1 hides", Centre() + glm::vec2(0, 300), 1, 0, 0},
      {"above the viewport, where row 0 hides", Centre() + glm::vec2(0, 400), 0, 0, 1},
      {"on the visible part of row 3", Centre() + glm::vec2(0, 120), 0, 1, 0},
  };
  for (const Case& c : cases) {
    // All three counters start again, as each case expects its own totals.
    closes = rows = scene_.presses = 0;
    Press(c.at);
    Release(c.at);
    EXPECT_EQ(closes, c.closes) << c.name;
    EXPECT_EQ(rows, c.rows) << c.name;
    EXPECT_EQ(scene_.presses, c.scene) << c.name;
  }
  // A press that starts on a visible row and ends beyond the viewport's edge clicks nothing.
  rows = 0;
  // The press at 1155 hits the visible strip of row 2; the release at 1165 is still inside that
  // row's rectangle but past the viewport's top at 1160.
  const glm::vec2 edge(Centre().x, Centre().y + 195);
  Press(edge);
  Release(edge + glm::vec2(0, 10));
  EXPECT_EQ(rows, 0);
}

TEST_F(UiTest, TextWrapsAtTheRectangleAndKeepsUnknownCharacters) {
  Text t;
  t.SetFontSize(40);
  const auto& one = t.Layout({2000, 100}, {0.5f, 0.5f});
  EXPECT_TRUE(one.empty());
  t.SetText("Under Construction");
  t.Layout({2000, 100}, {0.5f, 0.5f});
  // Copied by value, because the next Layout call changes the preferred size.
  const glm::vec2 single = t.preferredSize();
  const auto& wrapped = t.Layout({single.x * 0.7f, 100}, {0.5f, 0.5f});
  EXPECT_LE(t.preferredSize().x, single.x * 0.7f);
  EXPECT_GT(t.preferredSize().y, single.y * 1.5f) << "two lines";
  // The blank yields no glyph, so 5 + 12 letters leave 17.
  EXPECT_EQ(wrapped.size(), std::string("UnderConstruction").size());
  t.SetText("\xE6\x94\xB6\xE5\x88\xB0 12");  // two Chinese characters, a blank, two digits
  // Glyphs are counted by character and not by byte: the text is nine bytes long but gives two
  // characters and two digits.
  EXPECT_EQ(t.Layout({2000, 100}, {0.5f, 0.5f}).size(), 4u);
}

TEST_F(UiTest, ShrinkToFitStopsAtTheRectangleOrTheFloor) {
  struct Case {
    const char* text;
    bool wrap;
    glm::vec2 rect;
    float minSize;
    bool shrinks;
  };
  const Case cases[] = {
      {"Paint Shop", false, {2000, 100}, 30, false},                        // fits: untouched
      {"Body Panels and Bumpers", false, {300, 100}, 20, true},             // one line, too wide
      {"Presses glass into panes for the lamps", true, {300, 120}, 20, true},  // wraps, too tall
      {"Need:Windscreen", true, {300, 400}, 20, true},                      // one word, cut
      {"Body Panels and Bumpers", false, {40, 100}, 30, true},              // cannot fit: the floor
  };
  for (const Case& c : cases) {
    Text t;
    t.SetFontSize(60);
    t.SetWrap(c.wrap);
    t.minFontSize = c.minSize;
    t.SetText(c.text);
    t.Layout(c.rect, {0.5f, 0.5f});
    EXPECT_EQ(t.shownFontSize() < 60.0f, c.shrinks) << c.text;
    EXPECT_GE(t.shownFontSize(), c.minSize) << c.text;
    // At the floor the text may still overflow, as in the last case, so the fit is required only
    // of sizes above it.
    if (t.shownFontSize() > c.minSize) {
      EXPECT_LE(t.preferredSize().x, c.rect.x + 0.5f) << c.text;
      EXPECT_LE(t.preferredSize().y, c.rect.y + 0.5f) << c.text;
    }
  }
}

// Rows of plain panels, atlas icons and captions in both font styles, as every window has:
// they need one draw, whatever the order the kinds alternate in.
TEST_F(UiTest, PanelsIconsAndTextsOfBothStylesShareOneBatch) {
  AssetRoot::SetRoot(CW_ASSETS_DIR);
  const Sprite* icons[] = {SpriteLibrary::Get("UI", "Glass"), SpriteLibrary::Get("UI", "Metal")};
  ASSERT_TRUE(icons[0] && icons[1]);
  // One batch has one sprite page, so the icons must share theirs for the count below to hold.
  ASSERT_EQ(icons[0]->page, icons[1]->page);
  for (int i = 0; i < 4; ++i) {
    Node& row = Rect(*canvas_, "Row", {0, 120.0f * static_cast<float>(i)}, {600, 100});
    row.AddComponent<Image>();
    // Icons and font styles alternate by row, so a batch that broke on either change would show up
    // as more than one.
    Rect(row, "Icon", {-250, 0}, {80, 80}).AddComponent<Image>().SetSprite(icons[i % 2]);
    auto& caption = Rect(row, "Caption", {50, 0}, {400, 80}).AddComponent<Text>();
    caption.SetText("Lv" + std::to_string(i));
    caption.SetStyle(i % 2 ? FontStyle::Bold : FontStyle::Regular);
  }
  UiSystem::Update(true);
  const UiDrawList& list = UiSystem::drawList();
  ASSERT_EQ(list.batches.size(), 1u);
  // Plain panels have no sprite, yet they join the batch of the icons' page.
  EXPECT_EQ(list.batches[0].texture, icons[0]->page);
  EXPECT_EQ(list.batches[0].count, list.vertices.size());
  // Both font textures are bound beside the page, by style, which is why captions do not split the
  // batch.
  EXPECT_EQ(list.glyphs[0], &Font::Get(FontStyle::Regular).texture());
  EXPECT_EQ(list.glyphs[1], &Font::Get(FontStyle::Bold).texture());

  // A sprite from another page still starts a new run.
  Texture otherPage;
  Sprite foreign = *icons[0];
  // The copy differs from the first icon in its page alone, so the second batch can have no other
  // cause.
  foreign.page = &otherPage;
  Rect(*canvas_, "Foreign", {0, -300}, {80, 80}).AddComponent<Image>().SetSprite(&foreign);
  UiSystem::Update(true);
  EXPECT_EQ(UiSystem::drawList().batches.size(), 2u);
}

}  // namespace
}  // namespace eng
