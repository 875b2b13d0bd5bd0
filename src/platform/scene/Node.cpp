/*
 * Keeps the scene tree consistent: it moves owned nodes between parents, caches world matrices
 * lazily, and fires behaviour hooks as activity changes. A node entering a parent is linked, given
 * the scene so its behaviours get registered, marked dirty and only then refreshed, because that
 * last step runs hooks that may look at all the rest. Transform setters change local values and
 * mark the subtree dirty; LocalToWorld rebuilds matrices on demand. Nodes in no scene hold the
 * same data but get no wake or enable hooks. Destroying a node in a scene ends its logical life
 * first, and the scene frees the memory later.
 */
#include "platform/scene/Node.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

#include "platform/log/Log.hpp"
#include "platform/scene/Scene.hpp"

namespace eng {
namespace {
// Shared by all nodes, so a new version number is never one that another node drew from it before.
// It is a plain integer, so transforms must be changed from one thread at a time.
std::uint64_t g_transformCounter = 1;

// Maps an angle into [0, 360): 725 gives 5 and -90 gives 270.
float NormalizeDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0.0f) d += 360.0f;
  // A tiny negative angle such as -0.000001 rounds to exactly 360 in the addition above; this
  // folds it, and values just under a full turn, to 0.
  if (d >= 359.9999f) d = 0.0f;
  return d;
}
}  // namespace

glm::quat QuatFromEulerDegrees(const glm::vec3& degrees) {
  const glm::vec3 r = glm::radians(degrees);
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  // EulerDegreesFromQuat reads its angles from the matrix of exactly this product, so the order of
  // the factors can only change in both places together.
  return glm::normalize(qy * qx * qz);
}

// With glm's [column][row] indexing, m[2][1] of the yaw-pitch-roll product is -sin(x), while the
// other entries read below are sines and cosines of y or z scaled by cos(x).
glm::vec3 EulerDegreesFromQuat(const glm::quat& q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // Rounding can push the sine slightly past 1, for which asin would return NaN.
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx);
  float y = 0.0f;
  float z = 0.0f;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // At a pitch of about ±90 degrees yaw and roll turn about the same axis and cannot be told
    // apart, so roll stays 0 and yaw takes the whole turn: pitch 90, yaw 30, roll 10 comes back as
    // 90, 20, 0.
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return {NormalizeDegrees(glm::degrees(x)), NormalizeDegrees(glm::degrees(y)), NormalizeDegrees(glm::degrees(z))};
}

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
  // Children first, then components, so a component's destructor can still see its node.
  children_.clear();
  components_.clear();
}

std::unique_ptr<Node> Node::CreateDetached(std::string name) { return std::make_unique<Node>(std::move(name)); }

void Node::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // A node without a parent counts as having an active one, so its own flag decides alone.
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Node::MarkDontDestroyOnLoad() {
  // A child in no scene stays where it is, since SetParent refuses a null parent there; only the
  // flag is set.
  if (parent_ && scene_) SetParent(nullptr, true);
  dontDestroyOnLoad_ = true;
}

// Recomputes activity from the top down and reports the differences. effectiveEnabled_ remembers
// the state last reported to a behaviour, so calling this again without a change fires nothing.
// Awake runs once, at the first activation inside a scene, even for a disabled behaviour, and
// comes before OnEnable.
void Node::RefreshActive(bool parentActiveInHierarchy) {
  if (destroyed_) return;
  activeInHierarchy_ = parentActiveInHierarchy && activeSelf_;
  // Hooks may add components or children; walk by index and re-read sizes.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(components_[i].get());
    if (!b || b->destroyed_ || !scene_) continue;
    if (activeInHierarchy_ && !b->awoken_) {
      b->awoken_ = true;
      b->Awake();
      // Awake may have destroyed the behaviour or the whole node, whose closing hooks have then
      // already run.
      if (destroyed_ || b->destroyed_) continue;
    }
    // Reads the members again instead of values saved before Awake, which may have switched the
    // node or the behaviour off.
    const bool effective = activeInHierarchy_ && b->enabled_ && b->awoken_;
    if (effective != b->effectiveEnabled_) {
      // Stored before the hook runs, so a nested refresh from inside the hook sees the new state
      // and does not fire it twice.
      b->effectiveEnabled_ = effective;
      if (effective) b->OnEnable(); else b->OnDisable();
    }
  }
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(activeInHierarchy_);
}

// Before Awake has run, or outside a scene, only the flag is stored; RefreshActive or
// AttachComponent acts on it later.
void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Node* n = NodePtr();
  if (!n || destroyed_ || !n->scene()) return;
  const bool effective = n->activeInHierarchy() && enabled_ && awoken_;
  if (effective != effectiveEnabled_) {
    effectiveEnabled_ = effective;
    if (effective) OnEnable(); else OnDisable();
  }
}

// Does not ask whether Awake has run or a scene exists, so it can be true for a component of a
// template.
bool Behaviour::IsActiveAndEnabled() const {
  return !destroyed_ && enabled_ && NodePtr() && NodePtr()->activeInHierarchy();
}

int Node::GetSiblingIndex() const {
  const std::vector<std::unique_ptr<Node>>* list = nullptr;
  if (parent_) list = &parent_->children_;
  else if (scene_) list = &scene_->roots_;
  // A node with neither parent nor scene reports 0, just like a first sibling.
  if (!list) return 0;
  for (std::size_t i = 0; i < list->size(); ++i)
    if ((*list)[i].get() == this) return static_cast<int>(i);
  return 0;
}

void Node::SetSiblingIndex(int index) {
  std::vector<std::unique_ptr<Node>>* list = nullptr;
  if (parent_) list = &parent_->children_;
  else if (scene_) list = &scene_->roots_;
  if (!list || list->empty()) return;
  const int from = GetSiblingIndex();
  // The index is the final position, counted after the node has been taken out: moving A to 2 in
  // A, B, C, D gives B, C, A, D. The upper bound, size - 1, is then the end of the shortened list.
  const int to = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
  if (from == to) return;
  auto owned = std::move((*list)[static_cast<std::size_t>(from)]);
  list->erase(list->begin() + from);
  list->insert(list->begin() + to, std::move(owned));
}

// The huge index is clamped to the last position.
void Node::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Node::SetAsFirstSibling() { SetSiblingIndex(0); }

Node& Node::AddChild(std::string name) {
  auto child = std::make_unique<Node>(std::move(name));
  Node& ref = *child;
  AdoptChild(std::move(child));
  return ref;
}

// The child must not be null. The reference survives the move because only the owning pointer
// changes hands, not the node's address.
Node& Node::AddChild(std::unique_ptr<Node> child) {
  Node& ref = *child;
  AdoptChild(std::move(child));
  return ref;
}

void Node::AdoptChild(std::unique_ptr<Node> child, int index) {
  Node* c = child.get();
  c->parent_ = this;
  if (index < 0 || index > static_cast<int>(children_.size())) children_.push_back(std::move(child));
  else children_.insert(children_.begin() + index, std::move(child));
  // Must come before RefreshActive, which skips the hooks of nodes without a scene.
  c->SetSceneRecursive(scene_);
  c->MarkTransformDirty();
  c->RefreshActive(activeInHierarchy_);
  // A child of a destroyed node would outlive its registrations when the node's memory goes.
  if (destroyed_ && scene_) scene_->Destroy(*c);
}

// Hands ownership to the caller and leaves scene_ unchanged. Null means no list here owns the
// node, as with a template root held by its loader; SetParent then does nothing, and such a node
// goes in through AddChild.
std::unique_ptr<Node> Node::DetachFromParent() {
  if (parent_) {
    auto& list = parent_->children_;
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->get() == this) {
        // Ownership is taken out before the erase, which would otherwise delete this very node.
        auto owned = std::move(*it);
        list.erase(it);
        parent_ = nullptr;
        return owned;
      }
    }
    return nullptr;
  }
  if (scene_) return scene_->DetachRoot(*this);
  return nullptr;
}

void Node::SetSceneRecursive(Scene* scene) {
  if (scene_ != scene) {
    scene_ = scene;
    if (scene_)
      for (auto& comp : components_)
        if (auto* b = dynamic_cast<Behaviour*>(comp.get())) scene_->RegisterBehaviour(*b);
  }
  for (auto& ch : children_) ch->SetSceneRecursive(scene);
}

void Node::SetParent(Node* newParent, bool worldPositionStays) {
  if (destroyed_) return;
  if (newParent == this || (newParent && newParent->IsChildOf(*this))) {
    log::Error("SetParent: " + name_ + " cannot become a child of its own descendant");
    return;
  }
  if (newParent == parent_) return;
  if (!newParent && !scene_) {
    log::Error("SetParent: " + name_ + " belongs to no scene and cannot become a root");
    return;
  }
  if (newParent && newParent->scene_ != scene_ && scene_ != nullptr) {
    log::Error("SetParent: " + name_ + " cannot move to another scene");
    return;
  }
  // World values are read before detaching, while the old parent chain is still in place.
  const glm::vec3 worldPos = position();
  const glm::quat worldRot = rotation();
  const glm::vec3 worldScale = lossyScale();
  std::unique_ptr<Node> owned = DetachFromParent();
  if (!owned) return;
  if (newParent) {
    newParent->AdoptChild(std::move(owned));
  } else {
    // scene_ cannot be null here, because a null parent without a scene was refused above.
    scene_->AdoptRoot(std::move(owned));
  }
  if (worldPositionStays) {
    if (parent_) {
      // Solves for the local values that reproduce the saved world ones under the new parent. With
      // a parent at x = 4 and scale 2, world x = 10 becomes local 3 and world scale 1 becomes 0.5;
      // a parent scale of 0 on an axis gives 0 instead of a division by zero.
      localPosition_ = glm::vec3(glm::inverse(parent_->LocalToWorld()) * glm::vec4(worldPos, 1.0f));
      localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * worldRot);
      const glm::vec3 ps = parent_->lossyScale();
      localScale_ = glm::vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                              ps.z != 0 ? worldScale.z / ps.z : 0);
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
    MarkTransformDirty();
  }
}

Node* Node::Find(std::string_view path) const {
  const Node* cur = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts are skipped, so "a//b" and "/a/b/" both mean "a/b".
    if (part.empty()) continue;
    const Node* next = nullptr;
    for (const auto& ch : cur->children_)
      if (ch->name_ == part) {
        next = ch.get();
        // The search does not back up: if the first "A" has no "B", a second sibling named "A" is
        // not tried for "A/B".
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Node*>(cur);
}

bool Node::IsChildOf(const Node& other) const {
  for (const Node* n = this; n; n = n->parent_)
    if (n == &other) return true;
  return false;
}

std::string Node::PathFromRoot() const {
  std::string path = name_;
  for (const Node* n = parent_; n; n = n->parent_) path = n->name_ + "/" + path;
  return path;
}

void Node::MarkTransformDirty() {
  // Below a dirty node everything is dirty already, because LocalToWorld cleans the ancestors
  // before the node itself. The walk can stop here, which keeps repeated moves of a large subtree
  // cheap; code that clears worldDirty_ must keep this rule.
  if (worldDirty_) {
    transformVersion_ = ++g_transformCounter;
    return;
  }
  worldDirty_ = true;
  transformVersion_ = ++g_transformCounter;
  for (auto& ch : children_) ch->MarkTransformDirty();
}

std::uint64_t Node::transformVersion() const { return transformVersion_; }

void Node::SetLocalPosition(const glm::vec3& p) {
  localPosition_ = p;
  MarkTransformDirty();
}
void Node::SetLocalRotation(const glm::quat& q) {
  // Keeps the stored rotation at unit length, so rounding does not build up over repeated
  // products.
  localRotation_ = glm::normalize(q);
  MarkTransformDirty();
}
void Node::SetLocalScale(const glm::vec3& s) {
  localScale_ = s;
  MarkTransformDirty();
}
glm::vec3 Node::localEulerAngles() const { return EulerDegreesFromQuat(localRotation_); }
void Node::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(QuatFromEulerDegrees(degrees)); }

const glm::mat4& Node::LocalToWorld() const {
  if (worldDirty_) {
    // A point is scaled, then rotated, then moved: with scale 2 and position x = 5, local x = 1
    // lands at 7.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1.0f), localScale_);
    localToWorld_ = parent_ ? parent_->LocalToWorld() * local : local;
    worldDirty_ = false;
  }
  return localToWorld_;
}

glm::vec3 Node::position() const { return glm::vec3(LocalToWorld()[3]); }
// Composed from the quaternions along the parent chain on each call, since the cached matrix has
// scale mixed into its axes.
glm::quat Node::rotation() const { return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_; }
glm::vec3 Node::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }
glm::vec3 Node::eulerAngles() const { return EulerDegreesFromQuat(rotation()); }

void Node::SetPosition(const glm::vec3& worldPosition) {
  if (!parent_) {
    SetLocalPosition(worldPosition);
    return;
  }
  const glm::mat4& p = parent_->LocalToWorld();
  // Under a parent that only moves (the pool's and most holders), the inverse is a subtraction:
  // the same result, without inverting a matrix for every agent every frame.
  if (p[0] == glm::vec4(1, 0, 0, 0) && p[1] == glm::vec4(0, 1, 0, 0) && p[2] == glm::vec4(0, 0, 1, 0) && p[3].w == 1.0f) {
    SetLocalPosition(worldPosition - glm::vec3(p[3]));
    return;
  }
  // The test above is exact, so a parent with even a slight rotation or scale takes this full
  // inverse.
  SetLocalPosition(glm::vec3(glm::inverse(p) * glm::vec4(worldPosition, 1.0f)));
}
void Node::SetRotation(const glm::quat& worldRotation) {
  // World rotation is parent times local, so the parent's inverse goes on the left.
  if (parent_) SetLocalRotation(glm::inverse(parent_->rotation()) * worldRotation);
  else SetLocalRotation(worldRotation);
}
void Node::SetEulerAngles(const glm::vec3& degrees) { SetRotation(QuatFromEulerDegrees(degrees)); }

glm::vec3 Node::TransformPoint(const glm::vec3& local) const { return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f)); }
glm::vec3 Node::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(glm::inverse(LocalToWorld()) * glm::vec4(world, 1.0f));
}
glm::vec3 Node::forward() const { return rotation() * glm::vec3(0, 0, 1); }

void Node::LookAt(const glm::vec3& worldTarget) {
  const glm::vec3 dir = worldTarget - position();
  const float len = glm::length(dir);
  if (len < 1e-6f) return;
  const glm::vec3 f = dir / len;
  glm::vec3 up(0, 1, 0);
  // Within about 0.8 degrees of vertical, +Y is nearly parallel to the view direction and gives no
  // usable sideways axis, so +Z stands in as up.
  if (std::abs(glm::dot(f, up)) > 0.9999f) up = glm::vec3(0, 0, 1);
  SetRotation(glm::quatLookAtLH(f, up));
}

Component& Node::AttachComponent(std::unique_ptr<Component> component) {
  Component& ref = *component;
  ref.node_ = this;
  // Stored before any hook runs, so the component can already be found on its node from its own
  // Awake.
  components_.push_back(std::move(component));
  if (destroyed_) {
    // Dies with the node: never registered, never hooked.
    if (auto* b = dynamic_cast<Behaviour*>(&ref)) b->destroyed_ = true;
    ref.ExpireLifetime();
    return ref;
  }
  if (auto* b = dynamic_cast<Behaviour*>(&ref); b && scene_) {
    scene_->RegisterBehaviour(*b);
    if (activeInHierarchy_ && !b->awoken_) {
      b->awoken_ = true;
      b->Awake();
    }
    // Checked afresh after Awake, which may have destroyed or disabled the behaviour, or already
    // caused its OnEnable.
    if (!b->destroyed_ && activeInHierarchy_ && b->enabled_ && !b->effectiveEnabled_) {
      b->effectiveEnabled_ = true;
      b->OnEnable();
    }
  }
  return ref;
}

// In a scene the hooks run and the memory is kept until a later flush, so a behaviour may remove
// itself from its own hook. Outside a scene the component is freed at once without hooks, and the
// reference passed in dangles.
void Node::RemoveComponent(Component& component) {
  if (scene_) {
    scene_->Destroy(component);
    return;
  }
  components_.erase(std::remove_if(components_.begin(), components_.end(), [&](const auto& c) { return c.get() == &component; }),
                    components_.end());
}

std::unique_ptr<Node> Node::CloneTree() const {
  auto copy = std::make_unique<Node>(name_);
  copy->activeSelf_ = activeSelf_;
  copy->activeInHierarchy_ = activeSelf_;
  copy->localPosition_ = localPosition_;
  copy->localRotation_ = localRotation_;
  copy->localScale_ = localScale_;
  for (const auto& c : components_) {
    auto cc = c->Clone();
    cc->node_ = copy.get();
    if (auto* b = dynamic_cast<Behaviour*>(cc.get())) {
      // The copy starts a life of its own whatever Clone carried over; with awoken_ left true,
      // RefreshActive would never call its Awake.
      b->awoken_ = b->started_ = b->effectiveEnabled_ = b->destroyed_ = false;
    }
    copy->components_.push_back(std::move(cc));
  }
  for (const auto& ch : children_) {
    auto cc = ch->CloneTree();
    cc->parent_ = copy.get();
    cc->activeInHierarchy_ = copy->activeInHierarchy_ && cc->activeSelf_;
    copy->children_.push_back(std::move(cc));
  }
  return copy;
}

std::unique_ptr<Node> Node::CloneTemplate() const {
  auto copy = CloneTree();
  // Runs only once the whole tree exists, because a component may refer to a node that is copied
  // after it.
  copy->NotifyTreeCopied();
  return copy;
}

void Node::NotifyTreeCopied() {
  for (auto& c : components_) c->OnTreeCopied();
  for (auto& ch : children_) ch->NotifyTreeCopied();
}

// Ends the logical life of a subtree, children before their parent, without freeing anything;
// Scene::Destroy then clears its registries and queues the node for deletion.
void Node::DestroyRecursive() {
  if (destroyed_) return;
  for (auto& ch : children_) ch->DestroyRecursive();
  for (auto& comp : components_) {
    if (auto* b = dynamic_cast<Behaviour*>(comp.get())) {
      if (b->destroyed_) continue;
      if (b->effectiveEnabled_) {
        b->effectiveEnabled_ = false;
        b->OnDisable();
      }
      // Set before OnDestroy, so a Destroy call on the same behaviour from inside that hook
      // returns at once.
      b->destroyed_ = true;
      // A behaviour that never woke gets no OnDestroy, which keeps the two hooks paired.
      if (b->awoken_) b->OnDestroy();
    }
    // Expires after the hooks, so weak references to the component still resolve while they run.
    comp->ExpireLifetime();
  }
  destroyed_ = true;
  activeInHierarchy_ = false;
  ExpireLifetime();
}

}  // namespace eng
