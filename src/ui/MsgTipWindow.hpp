#pragma once
// The short message tip ("Queue Max"): shows a text for 1.5 s, plays its closing animation and
// closes itself half a second later; its button cuts the wait short.
#include <string_view>

#include "core/CoDelegator.hpp"
#include "core/Send.hpp"
#include "ui/BaseWindow.hpp"

namespace eng {
class Animator;
class Button;
class Text;
}  // namespace eng

namespace cw {

class MsgTipWindow : public BaseWindowWrapper<MsgTipWindow> {
 public:
  eng::Button* BackButton() override { return btnClose; }
  static constexpr const char* kTitlePath = "imgBG/txtTitle";
  static constexpr const char* kPanelPath = "imgBG";
  static constexpr const char* kClosePath = "btnClose";
  /// Seconds the closing animation plays before the window closes (game time).
  static constexpr float kCloseAnimSeconds = 0.5f;

  eng::Text* txtTitle = nullptr;
  eng::Animator* m_anim = nullptr;
  eng::Button* btnClose = nullptr;
  eng::Node* BG = nullptr;
  float curTime = 0.0f;
  /// Seconds the tip stays before it starts closing.
  float closeTime = 1.5f;
  /// The running close routine, or none.
  std::optional<CoroutineHandle> coDelay;

  MsgTipWindow() = default;
  MsgTipWindow(const MsgTipWindow& other) : BaseWindowWrapper<MsgTipWindow>(other) {}

  /// Shows the string-table text of `titleStr` (a key such as "tip.queue_max") formatted with
  /// `objs` ({0}, {1} ...). When the tip is already showing only the text changes and its timer
  /// runs on.
  static void ShowTip(std::string_view titleStr, Payload objs = {});
  /// Shows `text` as it stands (a text already in the player's language).
  static void ShowText(std::string_view text);

  void InitCtrl() override;
  void OnPreOpen() override { curTime = 0.0f; }
  void OnOpen() override;
  void InitMsg() override;
  void ClearMsg() override;
  void Update() override;
  void OnCloseClick();

 private:
  Routine CloseAfterAnim();
  int closeListener_ = 0;
};

}  // namespace cw
