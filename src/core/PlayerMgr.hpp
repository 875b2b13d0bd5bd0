#pragma once
// The per-player hook object: nothing to do for a single local player, kept so play start has one
// place to grow into.
#include "core/Singleton.hpp"

namespace cw {

class PlayerMgr : public Singleton<PlayerMgr> {
 public:
  void Init() {}
  void InitMsg() {}
  void Clear() {}
  void ClearMsg() {}
  /// Called when play begins (the main state).
  void StartBattle() {}
  void OnUpdate() {}
};

}  // namespace cw
