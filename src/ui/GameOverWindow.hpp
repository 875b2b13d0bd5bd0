#pragma once
// The showcase: the finished car turns on a turntable until the player presses the button, which
// sends it to parking and begins the next car.
#include <vector>

#include "core/Send.hpp"
#include "platform/scene/Node.hpp"
#include "ui/BaseWindow.hpp"

namespace eng {
class Button;
}

namespace cw {

class GameOverWindow : public BaseWindowWrapper<GameOverWindow> {
 public:
  /// Nodes of the window template, from the window's root.
  static constexpr const char* kButtonPath = "Root/win/btnNext";
  static constexpr const char* kModelRootPath = "Root/ModelRoot";
  static constexpr const char* kModelPath = "Root/ModelRoot/Model";
  /// Turntable speed, degrees per second about the vertical axis.
  static constexpr float kTurnDegreesPerSecond = 10.0f;
  /// Where the display stands in front of the camera (scene units along its view, at the reference
  /// zoom): near enough that its backdrop (6 units further) is in front of the site's ground even
  /// at the bottom of a tall screen, far enough that the turntable stays behind the near plane.
  static constexpr float kDisplayDistance = 7.0f;
  /// How far above the screen's centre the display stands (scene units): the car turns in the
  /// middle of the gap between the title card and the footer, clear of both at any angle.
  static constexpr float kDisplayRise = 0.7f;
  /// The camera zoom (orthographic half height) the display's sizes are given for.
  static constexpr float kReferenceOrthoSize = 13.0f;

  /// Opens the showcase for a finished car of model `carLevel` (the car manager's opener).
  static void Show(int carLevel);
  /// The showcase while it is open, else null.
  static GameOverWindow* OpenInstance();

  /// The model number shown (1 or 2): only child carLevel - 1 of the model node is shown, and the
  /// turntable starts at rotation 0.
  void SetData(int carLevel);
  int carLevel() const { return carLevel_; }
  /// True from the press that sent the car away until the window opens again.
  bool sent() const { return sent_; }
  /// The button's action: sends the car to parking once, then closes the window. Further presses
  /// (the close may be animated) do nothing. The window also closes when the car is sent away
  /// otherwise (a script's LeaveShowcase).
  void OnClickNext();

  void InitCtrl() override;
  void InitMsg() override;
  void ClearMsg() override;
  void OnPreOpen() override;
  void OnOpen() override;
  void Update() override;

  eng::Button* btnClose() const { return btnClose_; }
  eng::Node* modelTR() const { return modelTR_.Get(); }

 private:
  void PlaceDisplay();
  void OnTryMoveCarToPark(Payload);

  eng::Button* btnClose_ = nullptr;
  int listener_ = -1;
  int carLevel_ = 1;
  bool sent_ = false;
  eng::Weak<eng::Node> modelRoot_;
  eng::Weak<eng::Node> modelTR_;
  /// The camera's orthographic size the display was placed for: a turned screen re-frames it.
  float placedForSize_ = 0.0f;
  std::vector<eng::Weak<eng::Node>> carList_;
};

}  // namespace cw
