#pragma once
// Components live on nodes; behaviours are components with the engine's per-frame hooks.
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/scene/Object.hpp"

namespace eng {

class Node;
class Scene;
class PrefabFields;
class Behaviour;

/// The per-frame hooks a kind of behaviour overrides, one bit each (Behaviour::FrameHooks): the
/// scene calls a behaviour's Start, Update and LateUpdate only when its kind has them.
enum FrameHook : unsigned { kHookStart = 1u, kHookUpdate = 2u, kHookLateUpdate = 4u, kAllFrameHooks = 7u };

/// Base of everything attached to a node. A component belongs to exactly one node for its whole
/// life; it is created by Node::AddComponent or by copying a node template.
class Component : public Object {
 public:
  ~Component() override = default;

  /// The node this component is attached to (never null once attached).
  Node& GetNode() const { return *node_; }
  Node* NodePtr() const { return node_; }

  /// The name under which the prefab format knows this component type (e.g. "MeshRenderer").
  virtual std::string_view TypeName() const = 0;
  /// A deep copy for node-template copying; the copy is attached to its new node afterwards.
  virtual std::unique_ptr<Component> Clone() const = 0;
  /// Reads the component's settings from a prefab entry. Unread fields are reported by the caller.
  virtual void Load(PrefabFields& /*fields*/) {}
  /// Called once after a whole node tree was copied (from a template or a prefab load), so a
  /// component can resolve paths to other nodes of its copy.
  virtual void OnTreeCopied() {}
  /// The frame hooks this kind overrides (FrameHook bits); 0 for components that are not
  /// behaviours. Asked once, when the component joins a scene.
  virtual unsigned FrameHooks() const { return 0; }

 protected:
  Component() = default;
  Component(const Component& other) : Object(other) {}

 private:
  friend class Node;
  friend class Scene;
  Node* node_ = nullptr;
};

/// The hooks `D` declares itself or inherits from a class between it and Behaviour: a hook
/// nobody overrides still names Behaviour's own empty one.
template <class D>
constexpr unsigned DeclaredFrameHooks() {
  using Hook = void (Behaviour::*)();
  unsigned hooks = 0;
  if constexpr (!std::is_same_v<decltype(&D::Start), Hook>) hooks |= kHookStart;
  if constexpr (!std::is_same_v<decltype(&D::Update), Hook>) hooks |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&D::LateUpdate), Hook>) hooks |= kHookLateUpdate;
  return hooks;
}

/// CRTP helper that supplies Clone() through the derived class's copy constructor, and for
/// behaviours the frame hooks Derived overrides.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
 public:
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Derived>(static_cast<const Derived&>(*this)); }
  unsigned FrameHooks() const override {
    if constexpr (std::is_base_of_v<Behaviour, Derived>) {
      // A kind derived from Derived without a ComponentOf of its own may add hooks unseen here.
      return typeid(*this) == typeid(Derived) ? DeclaredFrameHooks<Derived>() : kAllFrameHooks;
    } else {
      return 0;
    }
  }
};

/// A component with engine hooks. Hooks run on the main thread, only while the behaviour is
/// enabled and its node is active in the hierarchy (Awake and OnDestroy excepted, see each).
class Behaviour : public Component {
 public:
  /// Once, when the behaviour first exists on a node that is active in the hierarchy (at once
  /// when added to an active node, otherwise when the node first becomes active).
  virtual void Awake() {}
  /// Each time the behaviour becomes enabled and active in the hierarchy (after Awake).
  virtual void OnEnable() {}
  /// Each time it stops being enabled and active in the hierarchy, and before OnDestroy.
  virtual void OnDisable() {}
  /// Once, at the start of the first frame in which the behaviour is enabled and active.
  virtual void Start() {}
  /// Every frame, in the order behaviours were created.
  virtual void Update() {}
  /// Every frame after every Update and after the delayed-routine step.
  virtual void LateUpdate() {}
  /// The application was paused (true) or resumed (false).
  virtual void OnApplicationPause(bool /*paused*/) {}
  /// The application gained (true) or lost (false) focus.
  virtual void OnApplicationFocus(bool /*focused*/) {}
  /// The application is quitting (delivered once).
  virtual void OnApplicationQuit() {}
  /// When the behaviour or its node is destroyed, if it was ever awoken.
  virtual void OnDestroy() {}
  /// Kinds not made through ComponentOf are called for every hook.
  unsigned FrameHooks() const override { return kAllFrameHooks; }

  bool enabled() const { return enabled_; }
  /// Enables or disables the behaviour; runs OnEnable / OnDisable when the effective state changes.
  void SetEnabled(bool enabled);
  /// Enabled and on a node that is active in the hierarchy.
  bool IsActiveAndEnabled() const;

 protected:
  Behaviour() = default;
  Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_) {}

 private:
  friend class Node;
  friend class Scene;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool effectiveEnabled_ = false;  // what OnEnable/OnDisable last reported
  bool destroyed_ = false;
  bool registered_ = false;  // in its scene's behaviour list (a behaviour only ever joins one scene)
  unsigned hooks_ = 0;       // FrameHooks(), kept when it registers
};

}  // namespace eng
