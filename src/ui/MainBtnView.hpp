#pragma once
// One big button of the main screen: its click, its "new" badge and its attention animation.
#include <functional>

#include "platform/scene/Object.hpp"

namespace eng {
class Animator;
class Button;
class Node;
}  // namespace eng

namespace cw {

class MainBtnView {
 public:
  /// Path of the badge below the button.
  static constexpr const char* kNewPath = "New";

  /// Listens to the button's clicks (calling `clickAction` when set), hides the badge and stops
  /// the animation at its rest pose.
  MainBtnView(eng::Node& go, std::function<void()> clickAction);

  eng::Node* ItemGO() const { return itemGO_.Get(); }
  /// Shows or hides the badge (only when its state differs).
  void ShowNew(bool hasNew);
  /// Restarts the attention animation and runs it when `hasNew`, else stops it at rest.
  void ShowAnim(bool hasNew);

 private:
  eng::Weak<eng::Node> itemGO_;
  eng::Button* button_ = nullptr;
  eng::Node* imgNew_ = nullptr;
  eng::Animator* anim_ = nullptr;
  std::function<void()> clickAction_;
};

}  // namespace cw
