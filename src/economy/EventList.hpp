#pragma once
// A list of listeners that views attach to a record (production started / ended, stock taken).
// Invoking allocates nothing; listeners may be removed while the list is being invoked.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace cw {

template <class... Args>
class EventList {
 public:
  using Listener = std::function<void(Args...)>;
  /// Handle for Remove; never 0.
  using Handle = std::size_t;

  Handle Add(Listener listener) {
    // Added during an invocation: joined afterwards, so the running listener is never moved.
    (depth_ == 0 ? listeners_ : pending_).push_back({++lastHandle_, std::move(listener)});
    return lastHandle_;
  }
  /// Removes the listener; unknown handles are ignored.
  void Remove(Handle handle) {
    for (auto* list : {&listeners_, &pending_})
      for (auto& entry : *list)
        if (entry.handle == handle) entry.handle = 0;
    if (depth_ == 0) Compact();
  }
  /// Calls every listener added before this call, in the order they were added.
  void Invoke(Args... args) {
    ++depth_;
    const std::size_t count = listeners_.size();
    for (std::size_t i = 0; i < count; ++i)
      if (listeners_[i].handle != 0) listeners_[i].fn(args...);
    if (--depth_ == 0) Compact();
  }
  bool empty() const {
    for (const auto& entry : listeners_)
      if (entry.handle != 0) return false;
    return true;
  }

 private:
  struct Entry {
    Handle handle;
    Listener fn;
  };
  void Compact() {
    std::erase_if(listeners_, [](const Entry& e) { return e.handle == 0; });
    for (auto& entry : pending_)
      if (entry.handle != 0) listeners_.push_back(std::move(entry));
    pending_.clear();
  }
  std::vector<Entry> listeners_;
  std::vector<Entry> pending_;
  Handle lastHandle_ = 0;
  int depth_ = 0;
};

}  // namespace cw
