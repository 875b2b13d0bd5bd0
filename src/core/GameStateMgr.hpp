#pragma once
// Switches the coarse game state and opens the windows that belong to it.
#include "core/GameState.hpp"
#include "core/Singleton.hpp"

namespace cw {

/// What entering a state shows. Core cannot name windows, so the layers above register this at
/// start-up (the game session); an unset entry does nothing.
struct GameStatePresenter {
  void (*closeGroupWindow)(int group) = nullptr;
  void (*openLoading)() = nullptr;
  /// The main window, then the top bar, then play begins (BattleMgr::StartBattle).
  void (*openMain)() = nullptr;
};

class GameStateMgr : public Singleton<GameStateMgr> {
 public:
  GameState curState = GameState::None;

  /// Closes every window of groups 0 to 4, then opens the new state's windows: Loading opens the
  /// loading window; Main the main window and the top bar, then starts play (BattleMgr). Switching
  /// to the current state logs the error "The Same State, Please Check Code" and switches anyway;
  /// a value outside the enumeration logs "Undefined:" + value and opens nothing.
  void SwitchState(GameState state);
  /// Replaces the presenter every switch calls from now on (kept across world resets).
  static void SetPresenter(const GameStatePresenter& presenter);
  /// The state before the last switch.
  GameState PreState() const { return preState; }

  void Init() {}
  void Clear() {}

 private:
  GameState preState = GameState::None;
};

}  // namespace cw
