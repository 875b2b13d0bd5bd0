#pragma once
// Finds or creates windows by class name, opens and closes them with their animation, places them
// on one of the four interface layers, closes windows of the same group and puts a shared dimming
// mask behind modal windows. A window's template is "ui/Win_" + name and its node "Win_" + name;
// windows are created on first look-up and kept for the rest of the run. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ClassName.hpp"
#include "core/Singleton.hpp"
#include "economy/EventList.hpp"
#include "platform/prefab/Prefab.hpp"

namespace cw {

class BaseWindow;
class MaskItemView;
enum class WindowType : std::int32_t;

/// Class names of windows that lower layers open by name.
inline constexpr std::string_view kMainWindowName = "MainWindow";
inline constexpr std::string_view kTopWindowName = "TopWindow";
inline constexpr std::string_view kMsgTipWindowName = "MsgTipWindow";

class WindowMgr : public Singleton<WindowMgr> {
 public:
  WindowMgr();
  ~WindowMgr() override;

  template <class T>
  void OpenWindow() {
    OpenWindow(ClassName<T>());
  }
  template <class T>
  void CloseWindow() {
    CloseWindow(ClassName<T>());
  }
  /// Opens the window `name`: the error "open window fail window is null " + name when it cannot
  /// be had; nothing when it is open; otherwise its group (when not 0) is closed first, the name
  /// joins openList, the node moves on top of its layer and the window opens.
  void OpenWindow(std::string_view name);
  /// Closes the window `name` with its close animation (creating it hidden when it was never
  /// created); same error as OpenWindow when it cannot be had; nothing when it is closed.
  void CloseWindow(std::string_view name);
  /// Closes every open window whose group is `group`, in opening order.
  void CloseGroupWindow(int group);
  /// The window, created hidden on first look-up; null, and remembered as null, when its
  /// template is missing ("无法获得窗口{name}资源！") or carries no window behaviour
  /// ("预制上没有挂对应的脚本:" + name).
  BaseWindow* GetWindow(std::string_view name);
  /// A free dimming mask (one is created from "ui/Prefab/WindowMask" when all are in use), placed
  /// directly behind `winTR`.
  MaskItemView* GetMaskView(eng::Node& winTR);

  bool IsOpen(std::string_view name) const;
  /// True while an open window on a screen-covering layer (modal or system) sits above `layer`:
  /// what a window on `layer` draws then shows only through that window's clear parts or dimmed
  /// under its mask. Tips float over a small area and cover nothing.
  bool IsCovered(WindowType layer) const;
  /// Goes back as a phone's back button does: the topmost open window (highest layer, then last
  /// opened) that has a back button gets it pressed, exactly as a tap on it. A screen-covering
  /// window without one (the showcase, the offline earnings) stops the search: going back never
  /// reaches what it covers. True when a button was pressed.
  bool PressBack();
  /// Names of the open windows, in opening order.
  const std::vector<std::string>& openList() const { return openList_; }
  const std::vector<std::unique_ptr<MaskItemView>>& maskItemViewList() const { return maskItemViewList_; }

  /// Told after a window has opened (true) and as it starts to close (false), with its name and
  /// layer: for what follows windows without being one (the interface's sounds).
  EventList<std::string_view, WindowType, bool> shown;

  void Init() {}
  /// Forgets every window and the open list (no caller in the game).
  void Clear();

 private:
  BaseWindow* InstantiateWin(const std::string& name);
  std::map<std::string, BaseWindow*, std::less<>> allList_;
  std::vector<std::string> openList_;
  std::vector<std::unique_ptr<MaskItemView>> maskItemViewList_;
};

}  // namespace cw
