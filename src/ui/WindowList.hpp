#pragma once
// The one list of the game's window classes. A window template names its window behaviour by
// class name ("MainWindow"), so the class must be known to the template loader before the window
// manager loads the template; the manager registers this list when it is created. A new window
// joins with one line in WindowList.cpp.
#include <memory>
#include <span>
#include <string_view>

#include "core/ClassName.hpp"
#include "platform/prefab/Prefab.hpp"

namespace cw {

struct WindowClass {
  std::string_view name;  // the class name, as templates and WindowMgr name the window
  std::unique_ptr<eng::Component> (*make)();
};

/// A list entry for window class T.
template <class T>
constexpr WindowClass WindowOf() {
  return {ClassName<T>(), []() -> std::unique_ptr<eng::Component> { return std::make_unique<T>(); }};
}

/// Every window of the game.
std::span<const WindowClass> GameWindows();

/// Makes `window` known to templates by its class name (idempotent).
void RegisterWindowClass(const WindowClass& window);
/// RegisterWindowClass for every entry of GameWindows() (idempotent).
void RegisterGameWindows();

}  // namespace cw
