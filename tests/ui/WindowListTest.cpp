// The window list against the shipped templates: a window left out of the list, or a template
// with no window in the list, would only show up as a window that never opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "ui/BaseWindow.hpp"
#include "ui/WindowList.hpp"
#include "ui/WindowMgr.hpp"

namespace cw {
namespace {

TEST(WindowList, EveryShippedWindowTemplateOpensItsListedClass) {
  ResetWorld();
  eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
  std::vector<std::string> templates;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(CW_ASSETS_DIR) / "ui")) {
    const std::string file = entry.path().filename().string();
    if (file.starts_with("Win_") && file.ends_with(".json")) templates.push_back(file.substr(4, file.size() - 9));
  }
  std::vector<std::string> listed;
  for (const WindowClass& w : GameWindows()) listed.emplace_back(w.name);
  std::sort(templates.begin(), templates.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(templates, listed) << "each ui/Win_<name> template needs its window class in WindowList.cpp";
  for (const WindowClass& w : GameWindows()) {
    BaseWindow* win = WindowMgr::Instance().GetWindow(w.name);
    ASSERT_NE(win, nullptr) << w.name;
    EXPECT_EQ(win->WindowName(), w.name);
  }
  ResetWorld();
}

}  // namespace
}  // namespace cw
