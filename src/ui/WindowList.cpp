/*
 * Keeps a compile-time table pairing each window's class name with a function that makes it, and
 * feeds the table to the engine's component registry.
 */
#include "ui/WindowList.hpp"

#include <array>
#include <string>

#include "ui/AdsWindow.hpp"
#include "ui/CarWindow.hpp"
#include "ui/FacilityWindow.hpp"
#include "ui/GameOverWindow.hpp"
#include "ui/LoadingWindow.hpp"
#include "ui/MainWindow.hpp"
#include "ui/MsgTipWindow.hpp"
#include "ui/RateWindow.hpp"
#include "ui/SettingsWindow.hpp"
#include "ui/TopWindow.hpp"

namespace cw {

namespace {
// One line per window; the order is of no consequence.
constexpr std::array kWindows = {
    WindowOf<LoadingWindow>(),
    WindowOf<MainWindow>(),
    WindowOf<TopWindow>(),
    WindowOf<MsgTipWindow>(),
    WindowOf<RateWindow>(),
    WindowOf<FacilityWindow>(),
    WindowOf<CarWindow>(),
    WindowOf<AdsWindow>(),
    WindowOf<GameOverWindow>(),
    WindowOf<SettingsWindow>(),
};
}  // namespace

// The span views a constant array that lives for the whole run, so callers may keep it.
std::span<const WindowClass> GameWindows() { return kWindows; }

// The string_view name is turned into a std::string to serve as the registry key.
void RegisterWindowClass(const WindowClass& window) { eng::ComponentRegistry::Register(std::string(window.name), window.make); }

void RegisterGameWindows() {
  for (const WindowClass& w : kWindows) RegisterWindowClass(w);
}

}  // namespace cw
