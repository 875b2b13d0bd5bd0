#pragma once
// A pressable element: click listeners, a pressed and a disabled look applied to its image, and
// an interactable flag. A press and release on the same button, without dragging further than
// the touch tolerance, is a click.
#include <glm/glm.hpp>

#include <functional>
#include <vector>

#include "platform/ui/UiComponent.hpp"

namespace eng {

class Graphic;

class Button : public UiComponentOf<Button> {
 public:
  Button() = default;
  /// Listeners belong to the live button; a copy (a template instance) starts with none.
  Button(const Button& other);
  std::string_view TypeName() const override { return "Button"; }
  UiKind kind() const override { return UiKind::Button; }
  void Load(PrefabFields& fields) override;

  using Listener = std::function<void()>;
  /// Adds a listener called on every click, after those added before. Returns its handle.
  int AddListener(Listener listener);
  /// Removes one listener by handle (no-op for unknown handles); safe during a click.
  void RemoveListener(int handle);
  void RemoveAllListeners();
  std::size_t listenerCount() const { return listeners_.size(); }
  /// Calls the listeners as a click does (only when interactable). Listeners added during the
  /// click run from the next click on; removed ones do not run.
  void Click();

  bool interactable = true;
  /// Multipliers of the image's colour in each state.
  glm::vec4 pressedTint{0.78f, 0.78f, 0.78f, 1.0f};
  glm::vec4 disabledTint{0.62f, 0.62f, 0.62f, 0.75f};
  /// Scale of the pressed button's look (1 = none), about its pivot.
  float pressedScale = 0.96f;

  /// True while a press that started on it is held (and not dragged away).
  bool pressed() const { return pressed_; }
  /// Set by the interface's pointer handling only.
  void SetPressed(bool pressed) { pressed_ = pressed; }

 private:
  struct Entry {
    int handle;
    Listener fn;
  };
  std::vector<Entry> listeners_;
  int nextHandle_ = 1;
  bool pressed_ = false;
};

}  // namespace eng
