#pragma once
// Finds or creates windows by class name and opens and closes them. Windows are loaded from the
// template "ui/Win_" + name the first time they are needed and kept for the rest of the run.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/ClassName.hpp"
#include "core/Singleton.hpp"
#include "ui/BaseWindow.hpp"

namespace cw {

/// Class names of windows that other code opens by name before their classes exist.
inline constexpr std::string_view kMainWindowName = "MainWindow";
inline constexpr std::string_view kTopWindowName = "TopWindow";
inline constexpr std::string_view kMsgTipWindowName = "MsgTipWindow";

class WindowMgr : public Singleton<WindowMgr> {
 public:
  template <class T>
  void OpenWindow() {
    OpenWindow(ClassName<T>());
  }
  template <class T>
  void CloseWindow() {
    CloseWindow(ClassName<T>());
  }
  /// Opens the window `name`: logs "open window fail window is null " + name when it cannot be
  /// had; does nothing when it is open; closes its group first when the group is not 0.
  void OpenWindow(std::string_view name);
  /// Closes the window `name` (creating it hidden when it was never created).
  void CloseWindow(std::string_view name);
  /// Closes every open window whose group is `group`, in opening order.
  void CloseGroupWindow(int group);
  /// The window, created hidden on first look-up; null (and remembered as null) when its template
  /// is missing ("无法获得窗口{name}资源！") or carries no window behaviour ("预制上没有挂对应的脚本:" + name).
  BaseWindow* GetWindow(std::string_view name);
  bool IsOpen(std::string_view name) const;
  const std::vector<std::string>& openList() const { return openList_; }

  void Init() {}
  void Clear();

 private:
  BaseWindow* InstantiateWin(const std::string& name);
  std::map<std::string, BaseWindow*, std::less<>> allList_;
  std::vector<std::string> openList_;
};

}  // namespace cw
