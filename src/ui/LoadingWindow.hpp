#pragma once
// The loading screen: shown from the first frame until start-up has finished and at least one
// second has passed, then it switches the game to its main state.
#include "core/Send.hpp"
#include "ui/BaseWindow.hpp"

namespace cw {

class LoadingWindow : public BaseWindowWrapper<LoadingWindow> {
 public:
  float curTime = 0.0f;   // seconds since the window opened
  float waitTime = 1.0f;  // least time on screen, seconds
  bool isComplete = false;

  void OnPreOpen() override;
  void Update() override;
  void InitMsg() override;
  void ClearMsg() override;

 private:
  void OnLoadingProgress(Payload objs);
};

}  // namespace cw
