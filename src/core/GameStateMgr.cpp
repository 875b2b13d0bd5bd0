/*
 * Records the new state first, then closes the old windows and opens new ones through the states
 * port.
 */
#include "core/GameStateMgr.hpp"

#include "core/GamePorts.hpp"

#include <string>

#include "platform/log/Log.hpp"

namespace cw {
void GameStateMgr::SwitchState(GameState state) {
  if (state == curState) eng::log::Error("The Same State, Please Check Code");
  preState = curState;
  // Set before any port call, so windows opened below already read the new state.
  curState = state;
  // A new state without a name is logged as its number: 7 after Main gives "SwitchState Main ->
  // 7".
  eng::log::Info("SwitchState " + std::string(EnumName(preState)) + " -> " +
                 (EnumIsDefined(state) ? std::string(EnumName(state)) : std::to_string(static_cast<std::int32_t>(state))));
  // One window group per state value.
  IStateScreens* show = Ports().states;
  for (int group = 0; group <= 4; ++group) {
    if (show) show->CloseWindowGroup(group);
  }
  switch (state) {
    case GameState::None: break;
    case GameState::Loading:
      if (show) show->OpenLoading();
      break;
    case GameState::Main:
      if (show) show->OpenMain();
      break;
    case GameState::Battle:
    case GameState::GameOver: break;
    default: eng::log::Error("Undefined:" + std::to_string(static_cast<std::int32_t>(state))); break;
  }
}

}  // namespace cw
