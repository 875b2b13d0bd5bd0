#include "platform/ui/Button.hpp"

#include <algorithm>
#include <limits>

#include "platform/prefab/Prefab.hpp"

namespace eng {

Button::Button(const Button& other)
    : UiComponentOf<Button>(other),
      interactable(other.interactable),
      pressedTint(other.pressedTint),
      disabledTint(other.disabledTint),
      pressedScale(other.pressedScale) {}

void Button::Load(PrefabFields& fields) {
  interactable = fields.GetBool("interactable", interactable);
  pressedTint = fields.GetColor("pressedTint", pressedTint);
  disabledTint = fields.GetColor("disabledTint", disabledTint);
  pressedScale = fields.GetFloat("pressedScale", pressedScale);
}

int Button::AddListener(Listener listener) {
  const int h = nextHandle_++;
  listeners_.push_back(Entry{h, std::move(listener)});
  return h;
}

void Button::RemoveListener(int handle) {
  for (auto& e : listeners_)
    if (e.handle == handle) e.fn = nullptr;  // emptied now, erased after any running click
  std::erase_if(listeners_, [](const Entry& e) { return !e.fn; });
}

void Button::RemoveAllListeners() {
  for (auto& e : listeners_) e.fn = nullptr;
  listeners_.clear();
}

void Button::Click() {
  if (!interactable) return;
  // A listener may add or remove listeners (or destroy the window). Entries stay in handle order,
  // so each step looks up the first listener after the one just run: no snapshot to allocate.
  const Weak<Button> self(this);
  const int lastHandle = nextHandle_ - 1;
  int ran = std::numeric_limits<int>::min();
  while (self) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [ran](const Entry& e) { return e.handle > ran && e.fn; });
    if (it == listeners_.end() || it->handle > lastHandle) return;
    ran = it->handle;
    Listener fn = it->fn;  // the entry may move while it runs
    fn();
  }
}

}  // namespace eng
