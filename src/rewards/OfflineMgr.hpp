#pragma once
// Measures the time spent away from the game and offers it as earnings. The measuring arrives
// with the offline reward; start-up and the focus hooks already call into it.
#include <vector>

#include "core/Singleton.hpp"

namespace cw {

class OfflineMgr : public Singleton<OfflineMgr> {
 public:
  /// Once, when the main state begins.
  void Init() { hasInit = true; }
  /// true: the app lost focus or quits; false: it regained focus (or the loading screen finished).
  void OnPause(bool pause) { pauseCalls_.push_back(pause); }
  void Clear() {}
  void InitMsg() {}
  void ClearMsg() {}

  bool hasInit = false;
  /// The OnPause arguments so far (start-up and focus order checks).
  const std::vector<bool>& pauseCallsForTests() const { return pauseCalls_; }

 private:
  std::vector<bool> pauseCalls_;
};

}  // namespace cw
