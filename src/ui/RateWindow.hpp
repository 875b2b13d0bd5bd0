#pragma once
// The rating prompt, opened when the first fine-glass furnace completes. Nothing is remembered.
#include "ui/BaseWindow.hpp"

namespace eng {
class Button;
}

namespace cw {

class RateWindow : public BaseWindowWrapper<RateWindow> {
 public:
  eng::Button* BackButton() override { return btnNo; }
  static constexpr const char* kYesPath = "Root/Manager/btnYes";
  static constexpr const char* kNoPath = "Root/Manager/btnNo";

  eng::Button* btnYes = nullptr;
  eng::Button* btnNo = nullptr;

  void InitCtrl() override;
  void InitMsg() override;
  void ClearMsg() override;
  /// The platform's rating prompt, then close.
  void OnYesClick();
  void OnNoClick() { CloseWindow(); }

 private:
  int yesListener_ = 0;
  int noListener_ = 0;
};

}  // namespace cw
