// The window carries the game's icon at every size it was given, as the X server holds it for
// the desktop's task bar and window list; a file that cannot be read is skipped, not fatal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "platform/window/WindowHost.hpp"

namespace eng {
namespace {

// "WxH" of every icon xprop reads from the window's _NET_WM_ICON.
std::set<std::string> IconSizesOf(const std::string& title) {
  const std::string cmd = "timeout 10 xprop -len 4000000 -name '" + title + "' _NET_WM_ICON 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  std::set<std::string> sizes;
  if (!pipe) return sizes;
  std::string out;
  char buf[65536];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe.get())) > 0;) out.append(buf, n);
  const std::regex icon(R"(Icon \((\d+) x (\d+)\))");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), icon); it != std::sregex_iterator(); ++it)
    sizes.insert((*it)[1].str() + "x" + (*it)[2].str());
  return sizes;
}

TEST(WindowIconTest, TheWindowHoldsEveryIconSizeItWasGiven) {
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) GTEST_SKIP() << "needs an X display (xvfb-run)";
  WindowHost host;
  WindowConfig config;
  config.width = 120;
  config.height = 200;
  config.title = "carworks-icon";
  for (int size : {16, 48, 256}) config.icons.push_back(std::string(CW_ASSETS_DIR) + "/icons/icon-" + std::to_string(size) + ".png");
  config.icons.push_back("/nonexistent/icon.png");
  ASSERT_TRUE(host.Open(config)) << host.error();
  host.Frame(1.0f / 60.0f);
  EXPECT_EQ(IconSizesOf(config.title), (std::set<std::string>{"16x16", "48x48", "256x256"}));
}

}  // namespace
}  // namespace eng
