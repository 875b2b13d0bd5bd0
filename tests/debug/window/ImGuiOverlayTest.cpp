// The panel's input capture in a real window: a press over an ImGui window is ImGui's alone, a
// press on the game stays the game's even when the drag ends over the panel, and F1 hides the
// panel so the same spot reaches the game again. Events go in through the window host's own
// GLFW callbacks, as the window system delivers them. The page's glue keeps the same rules for a
// finger, which has no hover and may lift before the next frame.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cstdlib>

#include "debug/ImGuiOverlay.hpp"
#include "debug/ImGuiPageOverlay.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/window/WindowHost.hpp"

namespace cw::panel {
namespace {

// Counts what reaches the game.
struct GameFinger final : eng::PointerConsumer {
  int presses = 0, moves = 0, releases = 0;
  bool OnPress(const eng::PointerEvent&) override {
    ++presses;
    return true;
  }
  void OnMove(const eng::PointerEvent&) override { ++moves; }
  void OnRelease(const eng::PointerEvent&) override { ++releases; }
};

// Passes everything to the ImGui overlay and keeps the window it was attached to.
struct WindowSpy final : eng::WindowOverlay {
  explicit WindowSpy(ImGuiOverlay& o) : inner(o) {}
  ImGuiOverlay& inner;
  GLFWwindow* window = nullptr;
  void Attach(GLFWwindow* w) override {
    window = w;
    inner.Attach(w);
  }
  void Detach() override { inner.Detach(); }
  bool OnMouseButton(int b, int a, int m) override { return inner.OnMouseButton(b, a, m); }
  bool OnCursorPos(double x, double y) override { return inner.OnCursorPos(x, y); }
  bool OnScroll(double x, double y) override { return inner.OnScroll(x, y); }
  bool OnKey(int k, int s, int a, int m) override { return inner.OnKey(k, s, a, m); }
  bool OnChar(unsigned int c) override { return inner.OnChar(c); }
  void OnFocus(bool f) override { inner.OnFocus(f); }
  void OnCursorEnter(bool e) override { inner.OnCursorEnter(e); }
  void Draw(float dt) override { inner.Draw(dt); }
};

class OverlayInput : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) GTEST_SKIP() << "needs an X display (xvfb-run)";
    eng::WindowConfig config;
    config.width = 540;
    config.height = 960;
    ASSERT_TRUE(host.Open(config)) << host.error();
    host.SetOverlay(&spy);
    ASSERT_NE(spy.window, nullptr);
    eng::PointerRouter::Reset();
    eng::PointerRouter::Add(game, eng::PointerRouter::kScene);
    // The host's callbacks, read back by swapping them out and in again.
    mouse = glfwSetMouseButtonCallback(spy.window, nullptr);
    glfwSetMouseButtonCallback(spy.window, mouse);
    cursor = glfwSetCursorPosCallback(spy.window, nullptr);
    glfwSetCursorPosCallback(spy.window, cursor);
    enter = glfwSetCursorEnterCallback(spy.window, nullptr);
    glfwSetCursorEnterCallback(spy.window, enter);
    key = glfwSetKeyCallback(spy.window, nullptr);
    glfwSetKeyCallback(spy.window, key);
    enter(spy.window, GLFW_TRUE);
  }
  void TearDown() override {
    host.SetOverlay(nullptr);
    eng::PointerRouter::Reset();
  }
  void MoveTo(double x, double y) {
    glfwSetCursorPos(spy.window, x, y);
    cursor(spy.window, x, y);
  }
  void Button(int action) { mouse(spy.window, GLFW_MOUSE_BUTTON_LEFT, action, 0); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) host.Frame(1.0f / 60.0f);
  }

  int clicks = 0;
  ImGuiOverlay overlay{[this] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(240, 200));
    ImGui::Begin("panel");
    if (ImGui::Button("press", ImVec2(200, 60))) ++clicks;
    ImGui::End();
  }};
  WindowSpy spy{overlay};
  eng::WindowHost host;
  GameFinger game;
  GLFWmousebuttonfun mouse = nullptr;
  GLFWcursorposfun cursor = nullptr;
  GLFWcursorenterfun enter = nullptr;
  GLFWkeyfun key = nullptr;
};

constexpr double kOnButtonX = 100, kOnButtonY = 60;  // inside "press"
constexpr double kOnGameX = 400, kOnGameY = 800;

TEST_F(OverlayInput, APressOverThePanelIsThePanelsAlone) {
  MoveTo(kOnButtonX, kOnButtonY);
  Frames(2);  // ImGui sees the cursor over its window
  Button(GLFW_PRESS);
  Frames(1);
  MoveTo(kOnButtonX + 10, kOnButtonY);
  Button(GLFW_RELEASE);
  Frames(2);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(game.presses + game.moves + game.releases, 0);
  EXPECT_FALSE(eng::PointerRouter::IsDown());
}

TEST_F(OverlayInput, ADragThatBeganOnTheGameEndsOnTheGame) {
  MoveTo(kOnGameX, kOnGameY);
  Frames(2);
  Button(GLFW_PRESS);
  Frames(1);
  MoveTo(kOnButtonX, kOnButtonY);  // over the panel, still held
  Frames(1);
  Button(GLFW_RELEASE);
  Frames(2);
  EXPECT_EQ(game.presses, 1);
  EXPECT_GE(game.moves, 1);
  EXPECT_EQ(game.releases, 1);
  EXPECT_EQ(clicks, 0);
}

TEST_F(OverlayInput, F1HidesThePanelAndTheGameGetsThatSpotBack) {
  key(spy.window, GLFW_KEY_F1, 0, GLFW_PRESS, 0);
  EXPECT_FALSE(overlay.visible());
  MoveTo(kOnButtonX, kOnButtonY);
  Frames(2);
  Button(GLFW_PRESS);
  Button(GLFW_RELEASE);
  Frames(1);
  EXPECT_EQ(game.presses, 1);
  EXPECT_EQ(clicks, 0);
  key(spy.window, GLFW_KEY_F1, 0, GLFW_PRESS, 0);
  EXPECT_TRUE(overlay.visible());
}

TEST_F(OverlayInput, OnThePageATapOnThePanelIsThePanelsEvenWhenItLiftsWithinAFrame) {
  host.SetOverlay(nullptr);  // the page's glue alone, in this window's context
  int taps = 0;
  ImGuiPageOverlay page([&taps] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(240, 200));
    ImGui::Begin("panel");
    if (ImGui::Button("press", ImVec2(200, 60))) ++taps;
    ImGui::End();
  });
  using Phase = eng::PageOverlay::Phase;
  page.Attach();
  page.Draw(1.0f / 60.0f, 540, 960, 1.0);
  EXPECT_FALSE(page.OnPointer(Phase::Press, kOnGameX, kOnGameY));  // beside the panel: the game's
  EXPECT_TRUE(page.OnPointer(Phase::Press, kOnButtonX, kOnButtonY));
  EXPECT_TRUE(page.OnPointer(Phase::Release, kOnButtonX, kOnButtonY));
  page.Draw(1.0f / 60.0f, 540, 960, 1.0);
  page.Draw(1.0f / 60.0f, 540, 960, 1.0);
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(page.OnKey("F1", true));
  EXPECT_FALSE(page.OnPointer(Phase::Press, kOnButtonX, kOnButtonY));  // hidden: the game's again
  page.Detach();
}

}  // namespace
}  // namespace cw::panel
