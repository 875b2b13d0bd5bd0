/*
 * Keeps the game on this window until both the minimum time and start-up are done, then switches
 * the state and tells OfflineMgr, once per opening.
 */
#include "ui/LoadingWindow.hpp"

#include "core/GameStateMgr.hpp"
#include "platform/time/Time.hpp"
#include "rewards/OfflineMgr.hpp"

namespace cw {

void LoadingWindow::OnPreOpen() {
  isComplete = false;
  curTime = 0.0f;
}

void LoadingWindow::Update() {
  curTime += eng::Time::deltaTime;
  if (curTime >= waitTime && !isComplete && GameStateMgr::Instance().startUpDone) {
    // Latches the switch: while the window keeps updating, later frames fail the test above.
    // OnPreOpen rearms it.
    isComplete = true;
    GameStateMgr::Instance().SwitchState(GameState::Main);
    OfflineMgr::Instance().OnPause(false);
  }
}

void LoadingWindow::InitMsg() {
  Send::RegisterMsg(SendType::LoadingProgress, BroadcastCallBack::Of<&LoadingWindow::OnLoadingProgress>(this));
}

void LoadingWindow::ClearMsg() {
  Send::UnregisterMsg(SendType::LoadingProgress, BroadcastCallBack::Of<&LoadingWindow::OnLoadingProgress>(this));
}

void LoadingWindow::OnLoadingProgress(Payload objs) {
  if (!objs.empty()) (void)objs[0].AsFloat();  // nothing shows the progress; read only to check its type
}

}  // namespace cw
