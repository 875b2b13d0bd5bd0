#include "ui/WindowMgr.hpp"

#include <algorithm>

#include "core/LocalAssetMgr.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Scene.hpp"
#include "ui/LoadingWindow.hpp"

namespace cw {

BaseWindow* WindowMgr::GetWindow(std::string_view name) {
  if (auto it = allList_.find(name); it != allList_.end()) return it->second;
  const std::string key(name);
  BaseWindow* win = InstantiateWin(key);
  allList_[key] = win;
  return win;
}

BaseWindow* WindowMgr::InstantiateWin(const std::string& name) {
  RegisterWindowComponents();  // window templates name their window classes
  auto templ = LocalAssetMgr::Instance().Load_UI(name);
  if (!templ) {
    eng::log::Error("无法获得窗口" + name + "资源！");
    return nullptr;
  }
  // Windows wait hidden at the scene root until the interface layers exist to hold them.
  templ->SetActive(false);
  eng::Node& node = eng::Scene::Current().Instantiate(*templ, nullptr);
  node.SetName("Win_" + name);
  auto* win = node.GetComponent<BaseWindow>();
  if (!win) {
    eng::log::Error("预制上没有挂对应的脚本:" + name);
    eng::Scene::Current().Destroy(node);
    return nullptr;
  }
  node.MarkDontDestroyOnLoad();
  return win;
}

void WindowMgr::OpenWindow(std::string_view name) {
  BaseWindow* win = GetWindow(name);
  if (!win) {
    eng::log::Error("open window fail window is null " + std::string(name));
    return;
  }
  if (win->hasOpen) return;
  if (win->windowInfo.group != 0) CloseGroupWindow(win->windowInfo.group);
  openList_.emplace_back(name);
  win->GetNode().SetAsLastSibling();
  win->DoOpen();
}

void WindowMgr::CloseWindow(std::string_view name) {
  BaseWindow* win = GetWindow(name);
  if (!win) {
    eng::log::Error("open window fail window is null " + std::string(name));
    return;
  }
  if (!win->hasOpen) return;
  if (auto it = std::find(openList_.begin(), openList_.end(), name); it != openList_.end()) openList_.erase(it);
  win->DoClose(true);
}

void WindowMgr::CloseGroupWindow(int group) {
  const std::vector<std::string> open = openList_;
  for (const std::string& name : open) {
    BaseWindow* win = GetWindow(name);
    if (win && win->windowInfo.group == group) win->CloseWindow();
  }
}

bool WindowMgr::IsOpen(std::string_view name) const {
  return std::find(openList_.begin(), openList_.end(), name) != openList_.end();
}

void WindowMgr::Clear() {
  allList_.clear();
  openList_.clear();
}

}  // namespace cw
