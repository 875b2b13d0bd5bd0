#pragma once
// Switches the coarse game state and opens the windows that belong to it.
#include "core/GameState.hpp"
#include "core/Singleton.hpp"

namespace cw {

class GameStateMgr : public Singleton<GameStateMgr> {
 public:
  GameState curState = GameState::None;
  /// True once start-up has initialised every manager (set by Launch): the loading state ends
  /// only after it, so the loading window learns it from the state it is shown in.
  bool startUpDone = false;

  /// Closes every window of groups 0 to 4, then opens the new state's windows: Loading opens the
  /// loading window; Main the main window and the top bar, then starts play (BattleMgr). Switching
  /// to the current state logs the error "The Same State, Please Check Code" and switches anyway;
  /// a value outside the enumeration logs "Undefined:" + value and opens nothing. The windows
  /// are the states port's (GamePorts); without it the switch is only logged.
  void SwitchState(GameState state);
  /// The state before the last switch.
  GameState PreState() const { return preState; }

  void Init() {}
  void Clear() {}

 private:
  GameState preState = GameState::None;
};

}  // namespace cw
