#include "ui/BaseWindow.hpp"

#include "core/LocalAssetMgr.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefab/Prefab.hpp"
#include "platform/scene/Node.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/UiTweens.hpp"
#include "ui/MaskItemView.hpp"
#include "ui/WindowMgr.hpp"

namespace cw {

// A copy (a template instance) starts closed, uncreated, with no mask, tween or close area.
BaseWindow::BaseWindow(const BaseWindow& other) : eng::Behaviour(other), m_windowInfo(other.m_windowInfo) {}

BaseWindow::~BaseWindow() = default;

void BaseWindow::Create() {
  if (created_) return;
  created_ = true;
  AddClose();
  InitCtrl();
  canvasGroup = &GetNode().GetOrAddComponent<eng::CanvasGroup>();
}

void BaseWindow::AddClose() {
  if (!m_windowInfo.closeOnEmpty || emptyClose.Get()) return;
  std::unique_ptr<eng::Node> templ = LocalAssetMgr::Instance().Load_UIPrefab("WindowClose");
  if (!templ) return;  // the loader has logged it; the window still opens and closes by its buttons
  templ->SetName("EmptyClose");
  eng::Node& close = GetNode().AddChild(std::move(templ));
  close.SetAsFirstSibling();  // behind every control of the window
  if (auto* button = close.GetComponent<eng::Button>()) {
    button->RemoveAllListeners();
    button->AddListener([this] { CloseWindow(); });
  }
  emptyClose = &close;
}

void BaseWindow::OnClose() {
  if (mask) {
    mask->ClearData();
    mask = nullptr;
  }
  GetNode().SetActive(false);
}

void BaseWindow::CloseWindow() { WindowMgr::Instance().CloseWindow(WindowName()); }

void BaseWindow::DoOpen() {
  if (hasOpen) return;
  hasOpen = true;
  ResetWindow();
  OnPreOpen();
  InitMsg();
  GetNode().SetActive(true);
  PlayOpenAnim();
  AddMask();
}

void BaseWindow::DoClose(bool needPlay) {
  if (!hasOpen) return;
  hasOpen = false;
  ClearMsg();
  OnPreClose();
  if (needPlay) PlayCloseAnim();
  else OnClose();
}

void BaseWindow::ResetWindow() {
  GetNode().SetLocalPosition(m_windowInfo.openPos);
  GetNode().SetLocalScale(glm::vec3(1.0f));
  SetAlpha(1.0f);
}

void BaseWindow::SetAlpha(float alpha) {
  if (canvasGroup) canvasGroup->SetAlpha(alpha);
}

void BaseWindow::StopTweens() {
  tweener.Kill();
  tweener = {};
  alphaTweener_.Kill();
  alphaTweener_ = {};
}

void BaseWindow::PlayOpenAnim() { PlayAnim(m_windowInfo.openAnimType, true); }

void BaseWindow::PlayCloseAnim() { PlayAnim(m_windowInfo.closeAnimType, false); }

// Opening starts from the hidden values (defaultPos, scale 0, transparent) and moves to the shown
// ones; closing moves from where the window is to the hidden ones (Position restarts at openPos).
void BaseWindow::PlayAnim(OpenAnimType type, bool opening) {
  StopTweens();
  eng::Node& node = GetNode();
  const float t = m_windowInfo.animTime;
  const float shown = opening ? 1.0f : 0.0f;
  switch (type) {
    case OpenAnimType::Position:
      node.SetLocalPosition(opening ? m_windowInfo.defaultPos : m_windowInfo.openPos);
      tweener = eng::Tweens::LocalPosition(node, opening ? m_windowInfo.openPos : m_windowInfo.defaultPos, t);
      break;
    case OpenAnimType::Scale:
      if (opening) node.SetLocalScale(glm::vec3(0.0f));
      tweener = eng::Tweens::LocalScale(node, glm::vec3(shown), t);
      break;
    case OpenAnimType::Alpha:
      if (!canvasGroup) break;
      if (opening) SetAlpha(0.0f);
      tweener = eng::UiTweens::Fade(*canvasGroup, shown, t);
      break;
    case OpenAnimType::ScaleAndAlpha:
      if (opening) node.SetLocalScale(glm::vec3(0.0f));
      if (canvasGroup) {
        if (opening) SetAlpha(0.0f);
        alphaTweener_ = eng::UiTweens::Fade(*canvasGroup, shown, t).SetUnscaled();
      }
      tweener = eng::Tweens::LocalScale(node, glm::vec3(shown), t);
      break;
    case OpenAnimType::Custom: eng::log::Error("未实现"); break;
    case OpenAnimType::None:
    default: break;
  }
  if (!tweener) {
    opening ? OnOpen() : OnClose();
    return;
  }
  // Two words (a member-function pointer would make three): kept inside the std::function.
  tweener.SetUnscaled().OnComplete([this, opening] {
    tweener = {};
    opening ? OnOpen() : OnClose();
  });
}

void BaseWindow::AddMask() {
  if (!m_windowInfo.mask) return;
  // Reopened while its close animation ran: the mask it still holds goes back behind it (a modal
  // window is never left without its shade).
  if (mask) mask->SetData(GetNode());
  else mask = WindowMgr::Instance().GetMaskView(GetNode());
}

void BaseWindow::Load(eng::PrefabFields& fields) {
  WindowInfo& w = m_windowInfo;
  w.windowType = static_cast<WindowType>(fields.GetInt("windowType", static_cast<int>(w.windowType)));
  w.openAnimType = static_cast<OpenAnimType>(fields.GetInt("openAnimType", static_cast<int>(w.openAnimType)));
  w.closeAnimType = static_cast<OpenAnimType>(fields.GetInt("closeAnimType", static_cast<int>(w.closeAnimType)));
  w.animTime = fields.GetFloat("animTime", w.animTime);
  w.closeOnEmpty = fields.GetBool("closeOnEmpty", w.closeOnEmpty);
  w.mask = fields.GetBool("mask", w.mask);
  w.defaultPos = fields.GetVec3("defaultPos", w.defaultPos);
  w.openPos = fields.GetVec3("openPos", w.openPos);
  w.group = fields.GetInt("group", w.group);
}

void BaseWindow::OnDestroy() {
  StopTweens();
  if (mask) mask->ClearData();
  mask = nullptr;
}

}  // namespace cw
