#include "platform/input/Pointer.hpp"

#include <algorithm>

namespace eng {
namespace {
struct Entry {
  PointerConsumer* consumer;
  int priority;
};
struct RouterState {
  std::vector<Entry> consumers;
  PointerConsumer* owner = nullptr;
  glm::vec2 position{0.0f};
  bool down = false;
};
RouterState& State() {
  static RouterState s;
  return s;
}
}  // namespace

void PointerRouter::Add(PointerConsumer& consumer, int priority) {
  auto& c = State().consumers;
  Remove(consumer);
  // Stable: equal priorities keep the order they were added in.
  auto it = std::upper_bound(c.begin(), c.end(), priority, [](int p, const Entry& e) { return p < e.priority; });
  c.insert(it, Entry{&consumer, priority});
}

void PointerRouter::Remove(PointerConsumer& consumer) {
  auto& s = State();
  s.consumers.erase(std::remove_if(s.consumers.begin(), s.consumers.end(), [&](const Entry& e) { return e.consumer == &consumer; }),
                    s.consumers.end());
  if (s.owner == &consumer) s.owner = nullptr;
}

void PointerRouter::Dispatch(const PointerEvent& e) {
  auto& s = State();
  s.position = e.position;
  switch (e.phase) {
    case PointerPhase::Press: {
      if (s.owner) s.owner->OnCancel();
      s.owner = nullptr;
      s.down = true;
      // Copy: a consumer may add or remove consumers while handling the press.
      const auto chain = s.consumers;
      for (const Entry& entry : chain) {
        if (entry.consumer->OnPress(e)) {
          s.owner = entry.consumer;
          break;
        }
      }
      break;
    }
    case PointerPhase::Move:
      if (s.owner) s.owner->OnMove(e);
      break;
    case PointerPhase::Release:
      s.down = false;
      if (PointerConsumer* owner = s.owner) {
        s.owner = nullptr;
        owner->OnRelease(e);
      }
      break;
    case PointerPhase::Cancel:
      s.down = false;
      if (PointerConsumer* owner = s.owner) {
        s.owner = nullptr;
        owner->OnCancel();
      }
      break;
  }
}

void PointerRouter::Tap(const glm::vec2& position) {
  Dispatch({PointerPhase::Press, position});
  Dispatch({PointerPhase::Release, position});
}

glm::vec2 PointerRouter::Position() { return State().position; }
bool PointerRouter::IsDown() { return State().down; }
void PointerRouter::ResetForTests() { State() = RouterState{}; }

}  // namespace eng
