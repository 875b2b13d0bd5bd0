/*
 * Hooks up the lower layers' upward calls by handing each setter a callback or function pointer,
 * plus the start-up plan for Launch. The lambdas written here look up their managers and windows
 * only when called, so registering them opens no window.
 */
#include "game/LayerHooks.hpp"

#include <string_view>

#include "core/GameStateMgr.hpp"
#include "core/LaunchPlan.hpp"
#include "core/PlayerTip.hpp"
#include "economy/GameServices.hpp"
#include "game/LaunchOrder.hpp"
#include "rewards/OfflineMgr.hpp"
#include "ui/AdsWindow.hpp"
#include "ui/GameOverWindow.hpp"
#include "ui/LoadingWindow.hpp"
#include "ui/MsgTipWindow.hpp"
#include "ui/RateWindow.hpp"
#include "ui/WindowMgr.hpp"
#include "views/car/BattleMgr.hpp"
#include "views/facility/FacilityView.hpp"

namespace cw {

void RegisterLayerHooks() {
  // Until a plan is set the registered one is empty, and Launch refuses to start.
  SetLaunchPlan(StartUpPlan());

  GameStatePresenter states;
  states.closeGroupWindow = [](int group) { WindowMgr::Instance().CloseGroupWindow(group); };
  states.openLoading = [] { WindowMgr::Instance().OpenWindow<LoadingWindow>(); };
  // The battle starts last, after both windows were asked to open.
  states.openMain = [] {
    WindowMgr::Instance().OpenWindow(kMainWindowName);
    WindowMgr::Instance().OpenWindow(kTopWindowName);
    BattleMgr::Instance().StartBattle();
  };
  GameStateMgr::SetPresenter(states);

  SetPlayerTipPresenter([](std::string_view text) { MsgTipWindow::ShowTip(text); });
  SetShowcaseOpener(&GameOverWindow::Show);
  BattleMgr::SetOfflineTrackerInit([] { OfflineMgr::Instance().Init(); });
  InstallRewardWindows();
  FacilityView::SetRatePromptOpener([] { WindowMgr::Instance().OpenWindow<RateWindow>(); });
}

}  // namespace cw
