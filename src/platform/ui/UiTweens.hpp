#pragma once
// Tweens of interface properties, on top of the generic tween: a transparency group's alpha and an
// image's fill amount. Same timing contract as eng::Tweens (end value exact in the last frame, a
// destroyed target stops the tween quietly, Kill never runs the callback).
#include "platform/tween/Tween.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Graphic.hpp"

namespace eng {

struct UiTweens {
  /// The group's alpha from its current value to `to` (0..1) over `duration` seconds.
  static Tween Fade(CanvasGroup& group, float to, float duration) {
    return Tweens::Float(Weak<CanvasGroup>(&group), group.alpha(), to, duration, [](CanvasGroup& g, float a) { g.SetAlpha(a); });
  }
  /// The image's fill amount from its current value to `to` (0..1) over `duration` seconds.
  static Tween Fill(Image& image, float to, float duration) {
    return Tweens::Float(Weak<Image>(&image), image.fillAmount(), to, duration, [](Image& i, float f) { i.SetFillAmount(f); });
  }
};

}  // namespace eng
