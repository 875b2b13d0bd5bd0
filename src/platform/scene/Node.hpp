#pragma once
// A scene node: name, activity, place in the hierarchy, transform and components.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/Component.hpp"

namespace eng {

class Scene;

/// One node of a scene (or of a node template, which belongs to no scene).
///
/// Ownership: a node owns its children and its components. Root nodes of a scene are owned by the
/// scene; template roots by whoever loaded them (a std::unique_ptr<Node>).
///
/// Transform: local position / rotation / scale relative to the parent; world values compose the
/// chain of parents (scale composes component-wise, which is exact for the unrotated or uniformly
/// scaled hierarchies the game uses). Units are the scene's (one unit ~ one metre); angles in the
/// Euler accessors are degrees, applied Z, then X, then Y (yaw last), as in common engines.
class Node final : public Object {
 public:
  explicit Node(std::string name = "Node");
  ~Node() override;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  /// A node that belongs to no scene (templates, tests).
  static std::unique_ptr<Node> CreateDetached(std::string name);

  // --- name and activity -------------------------------------------------------------------
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  /// The node's own active flag.
  bool activeSelf() const { return activeSelf_; }
  /// Active itself and every ancestor active.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Sets the own flag; behaviours below get OnEnable / OnDisable (and Awake) as their effective
  /// state changes.
  void SetActive(bool active);
  /// Survives Scene::UnloadAll (only meaningful on root nodes; a flagged child moves to the root).
  void MarkDontDestroyOnLoad();
  bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }

  // --- hierarchy -----------------------------------------------------------------------------
  Node* parent() const { return parent_; }
  Scene* scene() const { return scene_; }
  std::size_t childCount() const { return children_.size(); }
  Node* GetChild(std::size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
  /// Position among the parent's children (or among the scene's roots).
  int GetSiblingIndex() const;
  /// Moves the node to `index` among its siblings (clamped to the valid range).
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  /// Creates a new child at the end of the children.
  Node& AddChild(std::string name);
  /// Adopts an owned node that has no parent and no scene (a template or a fresh copy) as the
  /// last child; it joins this node's scene, and its behaviours wake as for any new child.
  Node& AddChild(std::unique_ptr<Node> child);
  /// Re-parents the node (null: to the scene root of its scene). With `worldPositionStays` the
  /// world position, rotation and scale are kept, otherwise the local ones. A node cannot become
  /// its own descendant (the call is ignored and logged). A template node (in no scene) moved
  /// under a scene node joins that scene and wakes like a new child; a scene node cannot move into
  /// a template (ignored and logged).
  void SetParent(Node* newParent, bool worldPositionStays = true);
  /// Descendant at a "/"-separated path of child names (first match at each step; inactive nodes
  /// count). An empty path is this node. Null when any step is missing.
  Node* Find(std::string_view path) const;
  /// True when `other` is this node or one of its ancestors.
  bool IsChildOf(const Node& other) const;
  /// "Root/Child/Grandchild" from the tree's root, for reports.
  std::string PathFromRoot() const;

  // --- transform -----------------------------------------------------------------------------
  const glm::vec3& localPosition() const { return localPosition_; }
  const glm::quat& localRotation() const { return localRotation_; }
  const glm::vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const glm::vec3& p);
  void SetLocalRotation(const glm::quat& q);
  void SetLocalScale(const glm::vec3& s);
  /// Euler angles in degrees (x pitch, y yaw, z roll).
  glm::vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);

  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 lossyScale() const;
  glm::vec3 eulerAngles() const;
  void SetPosition(const glm::vec3& worldPosition);
  void SetRotation(const glm::quat& worldRotation);
  void SetEulerAngles(const glm::vec3& degrees);
  /// Local-to-world matrix (cached; recomputed after a change of this node or an ancestor).
  const glm::mat4& LocalToWorld() const;
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
  /// The node's forward axis (+Z) in world space.
  glm::vec3 forward() const;
  /// Turns the node so its forward axis points at `worldTarget` (up = +Y). No-op at zero distance.
  void LookAt(const glm::vec3& worldTarget);
  /// Incremented whenever this node's world transform may have changed (renderers cache on it).
  std::uint64_t transformVersion() const;

  // --- components ----------------------------------------------------------------------------
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  /// Components of kind T on this node and (when `includeInactive` or active) its descendants.
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = true) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (const auto& ch : children_) ch->GetComponentsInChildren(out, includeInactive);
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = true) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    AttachComponent(std::move(owned));
    return ref;
  }
  template <class T>
  T& GetOrAddComponent() {
    if (T* t = GetComponent<T>()) return *t;
    return AddComponent<T>();
  }
  /// Attaches an already built component (prefab loading). Returns it. On a node destroyed earlier
  /// in the frame the component (like a child added or re-parented to it) dies with the node.
  Component& AttachComponent(std::unique_ptr<Component> component);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// Removes and destroys one component (OnDisable / OnDestroy run for behaviours).
  void RemoveComponent(Component& component);

  // --- copying -------------------------------------------------------------------------------
  /// Deep copy of this node's subtree (names, flags, transforms, components), detached.
  std::unique_ptr<Node> CloneTree() const;
  /// CloneTree, then every component of the copy resolves its references to nodes of the copy,
  /// as a freshly loaded template's do: a detached copy of a kept template, ready to adopt.
  std::unique_ptr<Node> CloneTemplate() const;

 private:
  friend class Scene;
  void MarkTransformDirty();
  void RefreshActive(bool parentActiveInHierarchy);
  void SetSceneRecursive(Scene* scene);
  std::unique_ptr<Node> DetachFromParent();
  void AdoptChild(std::unique_ptr<Node> child, int index = -1);
  void NotifyTreeCopied();
  void DestroyRecursive();

  std::string name_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool dontDestroyOnLoad_ = false;
  bool destroyed_ = false;
  Node* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;

  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  mutable glm::mat4 localToWorld_{1.0f};
  mutable bool worldDirty_ = true;
  std::uint64_t transformVersion_ = 1;
};

/// Euler (degrees, Z then X then Y) to quaternion and back.
glm::quat QuatFromEulerDegrees(const glm::vec3& degrees);
glm::vec3 EulerDegreesFromQuat(const glm::quat& q);

}  // namespace eng
