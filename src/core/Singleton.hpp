#pragma once
// Process-wide singletons. Managers are created on first access and live for the whole run; the
// world reset between sessions (and tests) tears them down, through ResetSingletons().
#include <functional>

namespace cw {

/// Empty base of every plain singleton.
class ISingleton {
 public:
  virtual ~ISingleton() = default;
};

namespace detail {
/// Remembers how to destroy each singleton created so far, newest last.
void RegisterSingletonReset(std::function<void()> reset);
}  // namespace detail

/// Destroys every plain singleton (newest first) so the next access creates a fresh one. Only
/// between runs: nothing may hold a manager across it (see cw::ResetWorld).
void ResetSingletons();

/// Base of every manager: `Instance()` creates the one T with its default constructor on first
/// access. Main thread only; takes no lock.
template <class T>
class Singleton : public ISingleton {
 public:
  static T& Instance() {
    if (!_instance) {
      _instance = new T();
      detail::RegisterSingletonReset([] {
        delete _instance;
        _instance = nullptr;
      });
    }
    return *_instance;
  }
  /// True once Instance() has created the object (diagnostics and tests).
  static bool Exists() { return _instance != nullptr; }

 protected:
  Singleton() = default;

 private:
  static inline T* _instance = nullptr;
};

}  // namespace cw
