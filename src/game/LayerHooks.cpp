#include "game/LayerHooks.hpp"

#include <string_view>

#include "core/GameStateMgr.hpp"
#include "core/LaunchPlan.hpp"
#include "core/PlayerTip.hpp"
#include "economy/GameServices.hpp"
#include "game/LaunchOrder.hpp"
#include "rewards/OfflineMgr.hpp"
#include "ui/LoadingWindow.hpp"
#include "ui/MsgTipWindow.hpp"
#include "ui/WindowMgr.hpp"
#include "views/car/BattleMgr.hpp"

namespace cw {

void RegisterLayerHooks() {
  SetLaunchPlan(StartUpPlan());

  GameStatePresenter states;
  states.closeGroupWindow = [](int group) { WindowMgr::Instance().CloseGroupWindow(group); };
  states.openLoading = [] { WindowMgr::Instance().OpenWindow<LoadingWindow>(); };
  states.openMain = [] {
    WindowMgr::Instance().OpenWindow(kMainWindowName);
    WindowMgr::Instance().OpenWindow(kTopWindowName);
    BattleMgr::Instance().StartBattle();
  };
  GameStateMgr::SetPresenter(states);

  SetPlayerTipPresenter([](std::string_view text) { MsgTipWindow::ShowTip(text); });
  // The window reads the model itself (CarMgr::GetRealCarLevel) until it takes it through SetData.
  SetShowcaseOpener([](int) { WindowMgr::Instance().OpenWindow("GameOverWindow"); });
  BattleMgr::SetOfflineTrackerInit([] { OfflineMgr::Instance().Init(); });
}

}  // namespace cw
