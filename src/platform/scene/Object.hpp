#pragma once
// Lifetime tracking shared by nodes and components: anything that may be destroyed while others
// still point at it hands out Weak<T> references that read as null afterwards.
#include <memory>

namespace eng {

/// Base of engine objects that can be observed weakly. Copying an object gives the copy a fresh
/// lifetime: weak references to the original never follow the copy.
class Object {
 public:
  Object() = default;
  Object(const Object&) : token_(std::make_shared<char>(0)) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() {
    if (destroyObserver) destroyObserver(this);
  }

  /// Called from every object's destructor with its address, before its memory goes: a
  /// diagnostic seam for whoever keeps raw pointers to objects (the game's message bus, in its
  /// checked builds). Null: nothing is called. Main thread only.
  using DestroyObserver = void (*)(const Object* object);
  static inline DestroyObserver destroyObserver = nullptr;

  /// The token whose expiry marks this object's destruction (or its logical destruction, see
  /// Scene::Destroy, which expires it before the memory goes).
  std::weak_ptr<const void> LifetimeToken() const { return token_; }

 protected:
  /// Ends the object's observable life now; weak references read null from here on.
  void ExpireLifetime() { token_.reset(); }
  bool IsAliveObject() const { return token_ != nullptr; }

 private:
  std::shared_ptr<const void> token_ = std::make_shared<char>(0);
};

/// A weak reference to an engine object: `Get()` is null once the object is destroyed.
template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(T* object) : object_(object), token_(object ? object->LifetimeToken() : std::weak_ptr<const void>{}) {}  // NOLINT
  T* Get() const { return token_.expired() ? nullptr : object_; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Weak& other) const { return Get() == other.Get(); }
  void Reset() { *this = Weak(); }

 private:
  T* object_ = nullptr;
  std::weak_ptr<const void> token_;
};

}  // namespace eng
