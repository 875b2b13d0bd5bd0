/*
 * Connects the two answers while the window's messages are active: both close it, and yes first
 * asks ToolMgr to show the rating prompt.
 */
#include "ui/RateWindow.hpp"

#include "core/ToolMgr.hpp"
#include "core/Util.hpp"
#include "platform/ui/Button.hpp"

namespace cw {


void RateWindow::InitCtrl() {
  btnYes = Util::GetChildControl<eng::Button>(&GetNode(), kYesPath);
  btnNo = Util::GetChildControl<eng::Button>(&GetNode(), kNoPath);
}

void RateWindow::InitMsg() {
  if (btnYes) yesListener_ = btnYes->AddListener([this] { OnYesClick(); });
  if (btnNo) noListener_ = btnNo->AddListener([this] { OnNoClick(); });
}

void RateWindow::ClearMsg() {
  // Uses the ids stored by InitMsg, so it must run after it.
  if (btnYes) btnYes->RemoveListener(yesListener_);
  if (btnNo) btnNo->RemoveListener(noListener_);
}

void RateWindow::OnYesClick() {
  ToolMgr::Instance().ShowRate();
  CloseWindow();
}

}  // namespace cw
