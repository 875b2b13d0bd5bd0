/*
 * Shows one shared tip window whose text is replaced on each request. Update counts up to
 * closeTime, fires the closing animation and starts a coroutine that closes the window. While
 * coDelay holds that coroutine, the count and the button are both ignored.
 */
#include "ui/MsgTipWindow.hpp"

#include <string>
#include <vector>

#include "core/Util.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/time/Time.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Graphic.hpp"

namespace cw {


namespace {
std::string ArgText(const MsgArg& a) {
  switch (a.kind()) {
    case MsgArg::Kind::Bool: return a.AsBool() ? "true" : "false";
    case MsgArg::Kind::Float: return fmt::format("{}", a.AsFloat());
    case MsgArg::Kind::Int: return std::to_string(a.AsInt());
    // Enums and references have no text form here, so their placeholder is filled with an empty
    // string.
    case MsgArg::Kind::Enum:
    case MsgArg::Kind::Ref:
    default: return {};
  }
}
}  // namespace

void MsgTipWindow::ShowTip(std::string_view titleStr, Payload objs) {
  std::vector<std::string> args;
  args.reserve(objs.size());
  for (const MsgArg& a : objs) args.push_back(ArgText(a));
  ShowText(Util::Compose(eng::tr(titleStr), args.data(), args.size()));
}

void MsgTipWindow::ShowText(std::string_view text) {
  MsgTipWindow* tip = Instance();
  if (!tip) {
    WindowMgr::Instance().OpenWindow<MsgTipWindow>();  // reports the missing window
    return;
  }
  // The text is set before opening, so the window never appears with the previous message.
  if (tip->txtTitle) tip->txtTitle->SetText(text);
  WindowMgr::Instance().OpenWindow<MsgTipWindow>();
}

void MsgTipWindow::InitCtrl() {
  txtTitle = Util::GetChildControl<eng::Text>(&GetNode(), kTitlePath);
  BG = GetNode().Find(kPanelPath);
  m_anim = BG ? BG->GetComponent<eng::Animator>() : nullptr;
  btnClose = Util::GetChildControl<eng::Button>(&GetNode(), kClosePath);
}

void MsgTipWindow::OnOpen() {
  if (m_anim && m_anim->controller() && !m_anim->controller()->states.empty())
    m_anim->Play(m_anim->controller()->states.front().name);
}

void MsgTipWindow::InitMsg() {
  if (btnClose) closeListener_ = btnClose->AddListener([this] { OnCloseClick(); });
}

void MsgTipWindow::ClearMsg() {
  if (btnClose) btnClose->RemoveListener(closeListener_);
  closeListener_ = 0;
}

void MsgTipWindow::Update() {
  if (coDelay) return;
  curTime += eng::Time::deltaTime;
  if (curTime < closeTime) return;
  // With the defaults, closing starts at 1.5 s and the window goes 0.5 s later, about 2 s in all.
  curTime = 0.0f;
  if (m_anim) m_anim->SetTrigger("Close");
  coDelay = CoDelegator::Coroutine(CloseAfterAnim());
}

Routine MsgTipWindow::CloseAfterAnim() {
  co_await WaitSeconds(kCloseAnimSeconds);
  // Left set, this would make Update return at once on the next opening, and the tip would never
  // close itself.
  coDelay.reset();
  WindowMgr::Instance().CloseWindow<MsgTipWindow>();
}

void MsgTipWindow::OnCloseClick() {
  // Only moves the clock to its limit, so the next Update closes through the same animated path as
  // a timeout.
  if (!coDelay) curTime = closeTime;
}

}  // namespace cw
