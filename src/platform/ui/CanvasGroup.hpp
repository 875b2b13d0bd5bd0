#pragma once
// A transparency group: fades its node's whole subtree and can switch its input off.
#include "platform/ui/UiComponent.hpp"

namespace eng {

class CanvasGroup : public UiComponentOf<CanvasGroup> {
 public:
  std::string_view TypeName() const override { return "CanvasGroup"; }
  UiKind kind() const override { return UiKind::Group; }
  void Load(PrefabFields& fields) override;

  /// Opacity multiplied into everything below (0..1).
  float alpha() const { return alpha_; }
  void SetAlpha(float a);
  /// False: buttons below do not react (they look disabled).
  bool interactable = true;
  /// False: presses pass through the subtree as if it were not there.
  bool blocksRaycasts = true;

 private:
  float alpha_ = 1.0f;
};

}  // namespace eng
