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
  std::vector<Entry> pending;  // added while a press was being dispatched
  int dispatching = 0;  // while > 0, removal leaves a null entry instead of erasing
  PointerConsumer* owner = nullptr;
  glm::vec2 position{0.0f};
  bool down = false;
};
RouterState& State() {
  static RouterState s;
  return s;
}
}  // namespace

namespace {
void Insert(std::vector<Entry>& c, const Entry& entry) {
  // Stable: equal priorities keep the order they were added in.
  auto it = std::upper_bound(c.begin(), c.end(), entry.priority, [](int p, const Entry& e) { return p < e.priority; });
  c.insert(it, entry);
}

// Takes `consumer` off the lists, leaving the press it may hold alone.
void Unlist(RouterState& s, PointerConsumer& consumer) {
  std::erase_if(s.pending, [&](const Entry& e) { return e.consumer == &consumer; });
  if (s.dispatching > 0) {
    for (Entry& e : s.consumers)
      if (e.consumer == &consumer) e.consumer = nullptr;
  } else {
    s.consumers.erase(std::remove_if(s.consumers.begin(), s.consumers.end(), [&](const Entry& e) { return e.consumer == &consumer; }),
                      s.consumers.end());
  }
}
}  // namespace

void PointerRouter::Add(PointerConsumer& consumer, int priority) {
  auto& s = State();
  const auto listed = [&](const std::vector<Entry>& list) {
    return std::any_of(list.begin(), list.end(), [&](const Entry& e) { return e.consumer == &consumer && e.priority == priority; });
  };
  if (listed(s.consumers) || listed(s.pending)) return;
  Unlist(s, consumer);
  if (s.dispatching > 0) s.pending.push_back(Entry{&consumer, priority});
  else Insert(s.consumers, Entry{&consumer, priority});
}

void PointerRouter::Remove(PointerConsumer& consumer) {
  auto& s = State();
  Unlist(s, consumer);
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
      // Walk the live list by index: a consumer may remove (even delete) another while handling
      // the press, which leaves a null entry; consumers added now are asked from the next press.
      ++s.dispatching;
      const std::size_t count = s.consumers.size();
      for (std::size_t i = 0; i < count; ++i) {
        PointerConsumer* c = s.consumers[i].consumer;
        if (c && c->OnPress(e)) {
          s.owner = c;
          break;
        }
      }
      if (--s.dispatching == 0) {
        std::erase_if(s.consumers, [](const Entry& en) { return !en.consumer; });
        for (const Entry& en : s.pending) Insert(s.consumers, en);
        s.pending.clear();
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
void PointerRouter::Reset() { State() = RouterState{}; }

}  // namespace eng
