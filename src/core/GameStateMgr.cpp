#include "core/GameStateMgr.hpp"

#include <string>

#include "platform/log/Log.hpp"
#include "ui/LoadingWindow.hpp"
#include "ui/WindowMgr.hpp"
#include "views/car/BattleMgr.hpp"

namespace cw {

void GameStateMgr::SwitchState(GameState state) {
  if (state == curState) eng::log::Error("The Same State, Please Check Code");
  preState = curState;
  curState = state;
  eng::log::Info("SwitchState " + std::string(EnumName(preState)) + " -> " +
                 (EnumIsDefined(state) ? std::string(EnumName(state)) : std::to_string(static_cast<std::int32_t>(state))));
  // One window group per state value.
  for (int group = 0; group <= 4; ++group) WindowMgr::Instance().CloseGroupWindow(group);
  switch (state) {
    case GameState::None: break;
    case GameState::Loading: WindowMgr::Instance().OpenWindow<LoadingWindow>(); break;
    case GameState::Main:
      WindowMgr::Instance().OpenWindow(kMainWindowName);
      WindowMgr::Instance().OpenWindow(kTopWindowName);
      BattleMgr::Instance().StartBattle();
      break;
    case GameState::Battle:
    case GameState::GameOver: break;
    default: eng::log::Error("Undefined:" + std::to_string(static_cast<std::int32_t>(state))); break;
  }
}

}  // namespace cw
