/*
 * Opening and closing both go through GetWindow, which builds a window on first request and caches
 * the outcome in allList_. OpenWindow and CloseWindow keep openList_, the names in opening order,
 * and report each change through `shown`. IsCovered and PressBack read the two containers
 * directly, so asking them never creates a window. Masks are pooled separately and reused once
 * idle.
 */
#include "ui/WindowMgr.hpp"

#include <algorithm>

#include "core/LocalAssetMgr.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/Button.hpp"
#include "platform/scene/Scene.hpp"
#include "ui/BaseWindow.hpp"
#include "ui/MaskItemView.hpp"
#include "ui/UIRootTwoD.hpp"
#include "ui/WindowList.hpp"

namespace cw {

namespace {
eng::Node* LayerOf(const UIRootTwoD& root, WindowType type) {
  switch (type) {
    case WindowType::Modal: return root.modalCanvas;
    case WindowType::Tips: return root.tipCanvas;
    case WindowType::System: return root.systemCanvas;
    case WindowType::Normal:
    default: return root.normalCanvas;
  }
}

void LogNoWindow(std::string_view name) { eng::log::Error("open window fail window is null " + std::string(name)); }
}  // namespace

// Window templates are made of the engine's interface components and name their window class.
WindowMgr::WindowMgr() {
  eng::RegisterBuiltinComponents();
  RegisterGameWindows();
}
// Defaulted here because the header only forward-declares MaskItemView, and destroying the
// unique_ptrs needs the complete type.
WindowMgr::~WindowMgr() = default;

BaseWindow* WindowMgr::GetWindow(std::string_view name) {
  // The map's std::less<> lets a string_view be looked up without building a string. A stored null
  // is returned too, so a failed load is not tried again.
  if (auto it = allList_.find(name); it != allList_.end()) return it->second;
  const std::string key(name);
  BaseWindow* win = InstantiateWin(key);
  allList_[key] = win;
  return win;
}

BaseWindow* WindowMgr::InstantiateWin(const std::string& name) {
  std::unique_ptr<eng::Node> templ = LocalAssetMgr::Instance().Load_UI(name);
  if (!templ) {
    eng::log::Error("无法获得窗口" + name + "资源！");
    return nullptr;
  }
  // Hidden before it joins the scene, so nothing below it wakes before the window is set up.
  templ->SetActive(false);
  templ->SetName("Win_" + name);
  auto* win = templ->GetComponent<BaseWindow>();
  if (!win) {
    eng::log::Error("预制上没有挂对应的脚本:" + name);
    return nullptr;
  }
  UIRootTwoD& root = UIRootTwoD::Ensure();
  eng::Node* layer = LayerOf(root, win->windowInfo().windowType);
  eng::Node& node = layer ? layer->AddChild(std::move(templ)) : eng::Scene::Current().Instantiate(*templ, nullptr);
  // Fetched again from the node that is now in the scene: without a layer, `templ` still owns the
  // template and frees it on return, so the earlier pointer must not be kept.
  win = node.GetComponent<BaseWindow>();
  win->Create();
  return win;
}

void WindowMgr::OpenWindow(std::string_view name) {
  BaseWindow* win = GetWindow(name);
  if (!win) {
    LogNoWindow(name);
    return;
  }
  if (win->hasOpen) return;
  // Runs before the name joins openList_, so the window being opened is not closed along with its
  // own group.
  if (win->windowInfo().group != 0) CloseGroupWindow(win->windowInfo().group);
  openList_.emplace_back(name);
  win->GetNode().SetAsLastSibling();
  win->DoOpen();
  shown.Invoke(name, win->windowInfo().windowType, true);
}

void WindowMgr::CloseWindow(std::string_view name) {
  BaseWindow* win = GetWindow(name);
  if (!win) {
    LogNoWindow(name);
    return;
  }
  if (!win->hasOpen) return;
  // The name leaves the list before the close starts, so IsOpen is already false for anything that
  // DoClose or `shown` calls.
  if (auto it = std::find(openList_.begin(), openList_.end(), name); it != openList_.end()) openList_.erase(it);
  win->DoClose(true);
  shown.Invoke(name, win->windowInfo().windowType, false);
}

void WindowMgr::CloseGroupWindow(int group) {
  // Works on a copy because closing a window can erase its name from openList_, which would
  // invalidate the loop.
  const std::vector<std::string> open = openList_;
  for (const std::string& name : open) {
    BaseWindow* win = GetWindow(name);
    if (win && win->windowInfo().group == group) win->CloseWindow();
  }
}

MaskItemView* WindowMgr::GetMaskView(eng::Node& winTR) {
  MaskItemView* free = nullptr;
  for (const auto& m : maskItemViewList_)
    if (m->State == UIMaskState::None && m->ItemGO()) {
      free = m.get();
      break;
    }
  if (!free) {
    std::unique_ptr<eng::Node> templ = LocalAssetMgr::Instance().Load_UIPrefab("WindowMask");
    if (!templ) return nullptr;  // logged by the loader; the window opens without its shade
    // A new mask becomes a sibling of the window, under the same parent, so that both sit in one
    // layer.
    eng::Node* parent = winTR.parent();
    eng::Node& node = parent ? parent->AddChild(std::move(templ)) : eng::Scene::Current().Instantiate(*templ, nullptr);
    maskItemViewList_.push_back(std::make_unique<MaskItemView>(node));
    free = maskItemViewList_.back().get();
  }
  free->SetData(winTR);
  return free;
}

bool WindowMgr::IsOpen(std::string_view name) const {
  return std::find(openList_.begin(), openList_.end(), name) != openList_.end();
}

bool WindowMgr::IsCovered(WindowType layer) const {
  for (const std::string& name : openList_) {
    auto it = allList_.find(name);
    if (it == allList_.end() || !it->second) continue;
    const WindowType other = it->second->windowInfo().windowType;
    // The comparison needs WindowType's values to rise in drawing order. It is strict, so a modal
    // window does not cover other windows on the modal layer.
    if ((other == WindowType::Modal || other == WindowType::System) && other > layer) return true;
  }
  return false;
}

void WindowMgr::Clear() {
  // Drops bookkeeping only: the pointers are not owned here, so the window nodes are not
  // destroyed, and the mask list keeps its entries.
  allList_.clear();
  openList_.clear();
}

bool WindowMgr::PressBack() {
  std::vector<BaseWindow*> open;  // opening order
  for (const std::string& name : openList_) {
    auto it = allList_.find(name);
    if (it != allList_.end() && it->second) open.push_back(it->second);
  }
  // Topmost first: higher layers first, and within a layer the later opened.
  std::reverse(open.begin(), open.end());
  // The sort must be stable to keep the reversed order within a layer. If A (normal), B (modal)
  // and C (normal) were opened in that order, reversing gives C, B, A and sorting gives B, C, A.
  std::stable_sort(open.begin(), open.end(), [](BaseWindow* x, BaseWindow* y) {
    return static_cast<int>(x->windowInfo().windowType) > static_cast<int>(y->windowInfo().windowType);
  });
  for (BaseWindow* w : open) {
    // A listed window whose hasOpen is false cannot be pressed but can still end the search below.
    if (w->hasOpen) {
      eng::Button* b = w->BackButton();
      // A disabled or hidden button counts as no back button.
      if (b && b->interactable && b->GetNode().activeInHierarchy()) {
        b->Click();
        return true;
      }
    }
    const WindowType t = w->windowInfo().windowType;
    // A mask ends the search on any layer; an unmasked normal or tip window lets it go on to the
    // next one down.
    if (t == WindowType::Modal || t == WindowType::System || w->windowInfo().mask) return false;
  }
  return false;
}

}  // namespace cw
