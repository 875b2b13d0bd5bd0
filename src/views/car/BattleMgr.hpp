#pragma once
// Owns the factory environment around the car and starts play when the main state begins.
#include "core/Singleton.hpp"

namespace cw {

class BattleMgr : public Singleton<BattleMgr> {
 public:
  /// Start-up, right after the object pool. The environment, progress bar and lift arrive with
  /// the car presentation; until then there is nothing to set up.
  void Init() {}
  /// Play begins: the player hook, the offline tracker (the car completeness check and the
  /// progress bar join when the car manager and the car views land).
  void StartBattle();
  /// The offline tracker lives in the rewards layer above; the game session registers its Init
  /// here at start-up (kept across world resets).
  static void SetOfflineTrackerInit(void (*init)());
  void Clear() {}
};

}  // namespace cw
