// The desktop's keys as the X server delivers them: xdotool types into a real window under Xvfb,
// and each key must reach the game as going back, full screen or quitting, and nothing else.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "FakeFrameSink.hpp"
#include "platform/window/WindowHost.hpp"

namespace eng {
namespace {

bool Typed(const std::string& title, const char* keys) {
  // `timeout`: a window that never maps must fail the case, not hang the suite.
  const std::string cmd = "timeout 10 xdotool search --sync --name '^" + title + "$' windowfocus --sync key --clearmodifiers " +
                          keys + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

TEST(RealKeysTest, EachKeyFromTheXServerDoesWhatTheDesktopExpects) {
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) GTEST_SKIP() << "needs an X display (xvfb-run)";
  ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0) << "xdotool is missing: run tools/setup.sh";
  struct Case {
    const char* keys;  // xdotool's names
    int backs;
    bool fullScreen;
    bool closes;
  } cases[] = {
      {"Escape", 1, false, false},       {"BackSpace", 1, false, false},   {"F11", 0, true, false},
      {"alt+Return", 0, true, false},    {"ctrl+q", 0, false, true},       {"alt+Escape", 0, false, false},
      {"q", 0, false, false},            {"Return", 0, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    WindowHost host;
    WindowConfig config;
    config.width = 120;
    config.height = 200;
    config.title = "carworks-keys-" + std::to_string(++n);  // a plain name: xdotool matches a pattern
    ASSERT_TRUE(host.Open(config)) << host.error();
    cwtest::CountingSink sink;
    host.SetFrameSink(sink);
    host.Frame(1.0f / 60.0f);
    ASSERT_TRUE(Typed(config.title, c.keys)) << c.keys;
    // The events arrive with the next polls.
    for (int i = 0; i < 30; ++i) host.Frame(1.0f / 60.0f);
    EXPECT_EQ(sink.backs, c.backs) << c.keys;
    EXPECT_EQ(host.fullScreen(), c.fullScreen) << c.keys;
    EXPECT_EQ(host.closeRequested(), c.closes) << c.keys;
  }
}

}  // namespace
}  // namespace eng
