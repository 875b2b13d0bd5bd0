// Going back (Esc or Backspace on the desktop, a phone's back button) presses the close control of
// the topmost window that has one, and never reaches through a window without one.
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeFrameSink.hpp"
#include "MemorySession.hpp"
#include "game/GameSession.hpp"
#include "platform/log/Log.hpp"
#include "platform/window/WindowHost.hpp"
#include "ui/AdsWindow.hpp"
#include "ui/CarWindow.hpp"
#include "ui/FacilityWindow.hpp"
#include "ui/SettingsWindow.hpp"
#include "ui/WindowMgr.hpp"

namespace fs = std::filesystem;
using namespace cw;

TEST(BackKeyTest, TheDesktopsKeysMapToBackAndNothingElseDoes) {
  using K = eng::WindowHost::Key;
  struct Case {
    K key;
    eng::WindowHost::KeyMods mods;
    int backs;
  } cases[] = {
      {K::Escape, {}, 1}, {K::Backspace, {}, 1}, {K::Escape, {false, true}, 0}, {K::Backspace, {true, false}, 0},
      {K::Q, {}, 0},      {K::Enter, {}, 0},     {K::Other, {}, 0},
  };
  for (const Case& c : cases) {
    eng::WindowHost host;  // not opened: keys that need a window do nothing
    cwtest::CountingSink sink;
    host.SetFrameSink(sink);
    host.OnKey(c.key, c.mods);
    EXPECT_EQ(sink.backs, c.backs) << static_cast<int>(c.key);
    EXPECT_FALSE(host.fullScreen());
  }
}

class BackInGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::log::SetStderrEnabled(false);
    session_ = std::make_unique<GameSession>(cwtest::MemorySession());
    ASSERT_TRUE(session_->Start());
    Run(3.0);  // past the loading window: the main screen is up
  }
  void TearDown() override {
    session_->Shutdown();
    eng::log::SetStderrEnabled(true);
  }
  void Run(double seconds) { session_->RunFrames(1.0f / 60.0f, static_cast<std::int64_t>(seconds * 60)); }
  bool IsOpen(std::string_view name) { return WindowMgr::Instance().IsOpen(name); }
  std::unique_ptr<GameSession> session_;
};

TEST_F(BackInGameTest, BackClosesTheTopmostClosableWindowOnly) {
  ASSERT_TRUE(IsOpen("MainWindow"));
  // Nothing closable is open: back does nothing, the main screen stays.
  EXPECT_FALSE(WindowMgr::Instance().PressBack());
  EXPECT_TRUE(IsOpen("MainWindow"));

  WindowMgr::Instance().OpenWindow<FacilityWindow>();
  Run(1.0);
  ASSERT_TRUE(IsOpen("FacilityWindow"));
  session_->Back();
  Run(1.0);
  EXPECT_FALSE(IsOpen("FacilityWindow"));
  EXPECT_TRUE(IsOpen("MainWindow"));

  // Opening the settings window closes the car window of its group: back then closes settings
  // and leaves the main screen.
  WindowMgr::Instance().OpenWindow<CarWindow>();
  Run(1.0);
  WindowMgr::Instance().OpenWindow<SettingsWindow>();
  Run(1.0);
  ASSERT_TRUE(IsOpen("SettingsWindow"));
  session_->Back();
  Run(1.0);
  EXPECT_FALSE(IsOpen("CarWindow"));
  EXPECT_FALSE(IsOpen("SettingsWindow"));
}

TEST_F(BackInGameTest, TheOfflineEarningsWindowHasNoWayBack) {
  // The offline earnings offer has no close button: going back must not dismiss the payout.
  AdsWindow::OpenOfflineWindow(600);
  Run(1.0);
  ASSERT_TRUE(IsOpen("AdsWindow"));
  EXPECT_FALSE(WindowMgr::Instance().PressBack());
  Run(1.0);
  EXPECT_TRUE(IsOpen("AdsWindow"));
}
