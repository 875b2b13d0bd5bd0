#include "platform/scene/Scene.hpp"

#include <algorithm>

#include "platform/log/Log.hpp"

namespace eng {
namespace {
// Held by a plain pointer and never destroyed at exit: the game never tears down, and engine
// registries (canvases, renderers, lights) that are function statics would otherwise be destroyed
// before the scene's components that unregister from them.
Scene*& CurrentSlot() {
  static Scene* scene = nullptr;
  return scene;
}
}  // namespace

Scene::Scene() = default;

Scene::~Scene() {
  // Tear-down without hooks: only tests end a scene, and game code must not run during it.
  graveyardComponents_.clear();
  graveyardNodes_.clear();
  behaviours_.clear();
  starting_.clear();
  updating_.clear();
  lateUpdating_.clear();
  roots_.clear();
}

Scene& Scene::Current() {
  Scene*& slot = CurrentSlot();
  if (!slot) slot = new Scene();
  return *slot;
}

void Scene::Reset() {
  Scene*& slot = CurrentSlot();
  delete slot;
  slot = new Scene();
}

Node& Scene::CreateNode(std::string name) {
  auto node = std::make_unique<Node>(std::move(name));
  Node& ref = *node;
  AdoptRoot(std::move(node));
  return ref;
}

void Scene::AdoptRoot(std::unique_ptr<Node> node, int index) {
  Node* n = node.get();
  n->parent_ = nullptr;
  if (index < 0 || index > static_cast<int>(roots_.size())) roots_.push_back(std::move(node));
  else roots_.insert(roots_.begin() + index, std::move(node));
  n->SetSceneRecursive(this);
  n->MarkTransformDirty();
  n->RefreshActive(true);
}

std::unique_ptr<Node> Scene::DetachRoot(Node& node) {
  for (auto it = roots_.begin(); it != roots_.end(); ++it) {
    if (it->get() == &node) {
      auto owned = std::move(*it);
      roots_.erase(it);
      return owned;
    }
  }
  return nullptr;
}

Node& Scene::Instantiate(const Node& templ, Node* parent) {
  std::unique_ptr<Node> copy = templ.CloneTree();
  copy->NotifyTreeCopied();
  Node& ref = *copy;
  if (parent) parent->AdoptChild(std::move(copy));
  else AdoptRoot(std::move(copy));
  return ref;
}

void Scene::RegisterBehaviour(Behaviour& b) {
  // A flag instead of a search: instantiating a large template stays linear.
  if (b.registered_) return;
  b.registered_ = true;
  behaviours_.push_back(&b);
  b.hooks_ = b.FrameHooks();
  if (b.hooks_ != 0) starting_.push_back(&b);
  if (b.hooks_ & kHookUpdate) updating_.push_back(&b);
  if (b.hooks_ & kHookLateUpdate) lateUpdating_.push_back(&b);
}

void Scene::NullDestroyed() {
  for (auto& b : behaviours_) {
    if (b && b->destroyed_) {
      b = nullptr;
      ++nullBehaviours_;
    }
  }
  for (auto* list : {&starting_, &updating_, &lateUpdating_})
    for (auto& b : *list)
      if (b && b->destroyed_) b = nullptr;
}

void Scene::Destroy(Node& node) {
  if (node.destroyed_) return;
  if (node.scene_ != this) {
    log::Error("Destroy: node " + node.name() + " is not in this scene");
    return;
  }
  node.DestroyRecursive();
  // Null out the registry entries of every behaviour in the subtree.
  NullDestroyed();
  std::unique_ptr<Node> owned = node.DetachFromParent();
  if (owned) QueueDestroyed(std::move(owned));
}

void Scene::Destroy(Component& component) {
  Node* n = component.NodePtr();
  if (!n) return;
  if (auto* b = dynamic_cast<Behaviour*>(&component)) {
    if (b->destroyed_) return;
    if (b->effectiveEnabled_) {
      b->effectiveEnabled_ = false;
      b->OnDisable();
    }
    b->destroyed_ = true;
    if (b->awoken_) b->OnDestroy();
    NullDestroyed();
  }
  component.ExpireLifetime();
  auto& list = n->components_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == &component) {
      auto owned = std::move(*it);
      list.erase(it);
      QueueDestroyed(std::move(owned));
      return;
    }
  }
}

void Scene::QueueDestroyed(std::unique_ptr<Node> node) { graveyardNodes_.push_back(std::move(node)); }
void Scene::QueueDestroyed(std::unique_ptr<Component> component) { graveyardComponents_.push_back(std::move(component)); }

void Scene::FlushDestroyed() {
  // Deleting may run destructors that destroy more; loop until quiet.
  while (!graveyardComponents_.empty() || !graveyardNodes_.empty()) {
    auto comps = std::move(graveyardComponents_);
    auto nodes = std::move(graveyardNodes_);
    graveyardComponents_.clear();
    graveyardNodes_.clear();
    comps.clear();
    nodes.clear();
  }
}

void Scene::UnloadAll() {
  std::vector<Node*> doomed;
  for (auto& r : roots_)
    if (!r->dontDestroyOnLoad_) doomed.push_back(r.get());
  for (Node* n : doomed) Destroy(*n);
  if (frameDepth_ == 0) FlushDestroyed();
}

Node* Scene::FindByPath(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (const auto& r : roots_) {
    if (r->name() != head) continue;
    if (slash == std::string_view::npos) return r.get();
    if (Node* n = r->Find(path.substr(slash + 1))) return n;
  }
  return nullptr;
}

void Scene::CompactBehaviours() {
  if (frameDepth_ > 0) return;
  if (nullBehaviours_ != 0) {
    behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
    for (auto* list : {&updating_, &lateUpdating_}) list->erase(std::remove(list->begin(), list->end(), nullptr), list->end());
    nullBehaviours_ = 0;
    startedSome_ = true;  // starting_ may hold nulls too
  }
  if (startedSome_) {
    starting_.erase(std::remove_if(starting_.begin(), starting_.end(), [](const Behaviour* b) { return !b || b->started_; }),
                    starting_.end());
    startedSome_ = false;
  }
}

template <class Fn>
void Scene::ForEachActiveBehaviour(Fn&& fn) {
  // Index walk: behaviours created during the pass are appended and get their turn in the same
  // pass only for hooks where that is harmless; Start guards against running twice.
  for (std::size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (!b || b->destroyed_ || !b->effectiveEnabled_) continue;
    fn(*b);
  }
}

void Scene::RunFrame() {
  ++frameDepth_;
  const bool outer = !inFrame_;
  inFrame_ = true;
  // Start runs for behaviours that existed when the frame began; ones created during this frame
  // start next frame, before their first Update. Each list only grows during a frame (new
  // behaviours at its end), so its length now marks the ones that existed.
  const std::size_t starting = starting_.size();
  const std::size_t updating = updating_.size();
  const std::size_t lateUpdating = lateUpdating_.size();
  for (std::size_t i = 0; i < starting; ++i) {
    Behaviour* b = starting_[i];
    if (!b || b->destroyed_ || !b->effectiveEnabled_ || b->started_) continue;
    b->started_ = true;
    startedSome_ = true;
    if (b->hooks_ & kHookStart) b->Start();
  }
  for (std::size_t i = 0; i < updating; ++i) {
    Behaviour* b = updating_[i];
    if (!b || b->destroyed_ || !b->effectiveEnabled_ || !b->started_) continue;
    b->Update();
  }
  RunPhase(FramePhase::AfterUpdate);
  for (std::size_t i = 0; i < lateUpdating; ++i) {
    Behaviour* b = lateUpdating_[i];
    if (!b || b->destroyed_ || !b->effectiveEnabled_ || !b->started_) continue;
    b->LateUpdate();
  }
  RunPhase(FramePhase::Late);
  if (outer) inFrame_ = false;
  --frameDepth_;
  if (frameDepth_ == 0) {
    FlushDestroyed();
    CompactBehaviours();
    ErasePhases();
  }
}

void Scene::RunPhase(FramePhase phase) {
  // Index walk: callbacks added during the pass run in the same pass, after the existing ones.
  for (std::size_t i = 0; i < phases_.size(); ++i)
    if (phases_[i].phase == phase && !phases_[i].removed && phases_[i].callback) phases_[i].callback();
}

void Scene::ErasePhases() {
  phases_.erase(std::remove_if(phases_.begin(), phases_.end(), [](const PhaseEntry& e) { return e.removed; }), phases_.end());
}

void Scene::DispatchPause(bool paused) {
  ++frameDepth_;
  ForEachActiveBehaviour([&](Behaviour& b) { b.OnApplicationPause(paused); });
  --frameDepth_;
}
void Scene::DispatchFocus(bool focused) {
  ++frameDepth_;
  ForEachActiveBehaviour([&](Behaviour& b) { b.OnApplicationFocus(focused); });
  --frameDepth_;
}
void Scene::DispatchQuit() {
  ++frameDepth_;
  ForEachActiveBehaviour([&](Behaviour& b) { b.OnApplicationQuit(); });
  --frameDepth_;
}

int Scene::AddPhaseCallback(FramePhase phase, PhaseCallback callback) {
  const int id = nextPhaseId_++;
  phases_.push_back(PhaseEntry{id, phase, std::move(callback), false});
  return id;
}

void Scene::RemovePhaseCallback(int id) {
  for (auto& e : phases_)
    if (e.id == id) e.removed = true;
  if (frameDepth_ == 0) ErasePhases();
}

std::size_t Scene::BehaviourCount() const { return behaviours_.size() - nullBehaviours_; }

void Destroy(Node& node) {
  if (Scene* s = node.scene()) s->Destroy(node);
  else log::Error("Destroy: " + node.name() + " belongs to no scene");
}

}  // namespace eng
