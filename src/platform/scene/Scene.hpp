#pragma once
// The loaded scene: its root nodes, the registry of live behaviours that receive the engine's
// hooks, deferred destruction, and the frame-phase callbacks of engine services.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Node.hpp"

namespace eng {

/// Fixed places in a frame where engine services (delayed routines, tweens, crowd, renderer)
/// run. Order of one frame (see Scene::RunFrame):
///   Start of new behaviours -> Update -> AfterUpdate services -> LateUpdate -> Late services
///   -> end of frame (deferred destruction).
enum class FramePhase { AfterUpdate, Late };

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  /// The scene the engine has loaded (creates an empty one on first use). Process-wide.
  static Scene& Current();
  /// Replaces the current scene with a fresh, empty one (the old one is destroyed, survivors of
  /// scene changes included): part of eng::ResetEngine, between sessions and tests.
  static void Reset();

  /// Creates a root node at the end of the roots.
  Node& CreateNode(std::string name);
  /// Copies a node template into this scene under `parent` (null: as a root). The copy keeps the
  /// template's local placement; behaviours on it are awoken if it lands active.
  Node& Instantiate(const Node& templ, Node* parent);
  /// Destroys a node (and its subtree) or a component: OnDisable / OnDestroy run now, the object
  /// leaves the hierarchy now, weak references read null now, and memory is released at the end
  /// of the frame (so code still on the stack may finish using it).
  void Destroy(Node& node);
  void Destroy(Component& component);
  /// Destroys every root not marked to survive scene changes.
  void UnloadAll();

  const std::vector<std::unique_ptr<Node>>& roots() const { return roots_; }
  /// First root named `name`, or a path from a root ("Canvas/Top"); null when absent.
  Node* FindByPath(std::string_view path) const;

  /// First live behaviour of kind T in the scene (active or not), in creation order.
  template <class T>
  T* FindBehaviour() const {
    for (Behaviour* b : behaviours_)
      if (b && !b->destroyed_)
        if (auto* t = dynamic_cast<T*>(b)) return t;
    return nullptr;
  }

  // --- the frame ---------------------------------------------------------------------------
  /// Runs one frame's hooks and services with the current eng::Time values (the host sets them).
  void RunFrame();
  /// True while RunFrame runs (hooks, services and callbacks of a frame); false between frames,
  /// where application notifications and start-up code run.
  bool inFrame() const { return inFrame_; }
  void DispatchPause(bool paused);
  void DispatchFocus(bool focused);
  void DispatchQuit();

  using PhaseCallback = std::function<void()>;
  /// Registers a service step for a phase; runs every frame in registration order. Returns an id
  /// for RemovePhaseCallback.
  int AddPhaseCallback(FramePhase phase, PhaseCallback callback);
  void RemovePhaseCallback(int id);

  /// Number of behaviours currently registered (live), for tests and diagnostics.
  std::size_t BehaviourCount() const;

 private:
  friend class Node;
  friend class Behaviour;
  void RegisterBehaviour(Behaviour& b);
  void AdoptRoot(std::unique_ptr<Node> node, int index = -1);
  std::unique_ptr<Node> DetachRoot(Node& node);
  void QueueDestroyed(std::unique_ptr<Node> node);
  void QueueDestroyed(std::unique_ptr<Component> component);
  void FlushDestroyed();
  void CompactBehaviours();
  template <class Fn>
  void ForEachActiveBehaviour(Fn&& fn);

  std::vector<std::unique_ptr<Node>> roots_;
  std::vector<Behaviour*> behaviours_;  // creation order; destroyed entries become null
  std::size_t nullBehaviours_ = 0;
  // The frame's own lists, in creation order too: behaviours not yet started (with any frame
  // hook), and those with an Update or a LateUpdate. A frame walks these, not every behaviour.
  std::vector<Behaviour*> starting_;
  std::vector<Behaviour*> updating_;
  std::vector<Behaviour*> lateUpdating_;
  bool startedSome_ = false;  // starting_ holds started entries to drop
  void NullDestroyed();
  std::vector<std::unique_ptr<Node>> graveyardNodes_;
  std::vector<std::unique_ptr<Component>> graveyardComponents_;
  struct PhaseEntry {
    int id;
    FramePhase phase;
    PhaseCallback callback;
    bool removed;
  };
  // A deque, so a callback that adds another callback does not move the one that is running;
  // removal only marks the entry, so a callback may remove itself. Erased between frames.
  std::deque<PhaseEntry> phases_;
  void RunPhase(FramePhase phase);
  void ErasePhases();
  int nextPhaseId_ = 1;
  int frameDepth_ = 0;
  bool inFrame_ = false;
};

/// Destroy through the node's own scene; a detached node is deleted by its owner instead.
void Destroy(Node& node);

}  // namespace eng
