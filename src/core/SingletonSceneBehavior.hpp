#pragma once
// Singletons that live on a scene node because they need the engine's hooks (the start-up
// behaviour, the delayed-routine runner).
#include <memory>
#include <string>

#include "core/ClassName.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Scene.hpp"

namespace cw {

/// `Instance()` returns the one T: the stored one while it lives, else the first T found in the
/// loaded scene, else a new T on a new root node named after the class ("CoDelegator").
/// A T created while another one is the instance is a duplicate: on its creation hook it logs the
/// warning "has instance destory " + class name and destroys itself, with its node when nothing
/// else lives on that node. Main thread only.
template <class T>
class SingletonSceneBehavior : public eng::Behaviour {
 public:
  static T& Instance() {
    if (T* t = slot_.Get()) return *t;
    if (T* found = eng::Scene::Current().FindBehaviour<T>()) {
      slot_ = found;
      return *found;
    }
    eng::Node& node = eng::Scene::Current().CreateNode(std::string(ClassName<T>()));
    T& created = node.AddComponent<T>();  // its creation hook finds itself through the scene
    slot_ = &created;
    return created;
  }
  /// True while an instance lives (does not create one).
  static bool HasInstance() { return slot_.Get() != nullptr || eng::Scene::Current().FindBehaviour<T>() != nullptr; }

  std::string_view TypeName() const override { return ClassName<T>(); }
  /// A copy starts fresh (a copied singleton is a duplicate and removes itself on creation).
  std::unique_ptr<eng::Component> Clone() const override { return std::make_unique<T>(); }
  void Awake() override { KeepIfFirst(); }

 protected:
  /// The duplicate check of the creation hook; false when this one was a duplicate and is gone.
  bool KeepIfFirst() {
    if (&Instance() == this) return true;
    eng::log::Warning("has instance destory " + std::string(ClassName<T>()));
    // The node goes too, unless other components live on it (a duplicate added to a shared node
    // must not take its neighbours down with it).
    if (GetNode().components().size() == 1) eng::Scene::Current().Destroy(GetNode());
    else eng::Scene::Current().Destroy(*this);
    return false;
  }

 private:
  static inline eng::Weak<T> slot_;
};

}  // namespace cw
