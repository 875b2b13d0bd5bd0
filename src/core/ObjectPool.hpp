#pragma once
// The only way scene objects are created at run time: each template is loaded once, copies are
// handed out, and copies given back are hidden and handed out again before a new one is made.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/Singleton.hpp"
#include "platform/scene/Node.hpp"

namespace cw {

/// Copies are named template name + "(Clone)" and come back to the idle list of that name, first
/// in, first out. Templates with the same name in different folders share one cache entry (the
/// first one loaded) and one idle list. Main thread only.
class ObjectPool : public Singleton<ObjectPool> {
 public:
  /// Creates the "Pool" node that holds idle and unparented copies. First of all managers.
  void Init();

  /// A copy of the template `name` (loaded from "Prefab/" + name, or "Prefab/" + path + "/" + name)
  /// under `parent`, or under the pool node in the forms without a parent. A reused copy keeps
  /// its world position; a new one the template's local placement. With `isResetPos` the local
  /// position and rotation become zero. The copy is active. Null when the template is missing
  /// (the loader logs "Failed Load_UIPrefab from " + path on the first request, not on every one).
  eng::Node* Get(std::string_view name, eng::Node* parent, bool isResetPos);
  eng::Node* Get(std::string_view name, bool isResetPos);
  eng::Node* Get(std::string_view path, std::string_view name, eng::Node* parent, bool isResetPos);
  eng::Node* Get(std::string_view path, std::string_view name, bool isResetPos);
  /// The same, with the name taken as the text form of an object (an enumeration's name).
  template <class K>
    requires(!std::is_convertible_v<K, std::string_view>)
  eng::Node* Get(std::string_view path, const K& name, eng::Node* parent, bool isResetPos) {
    return Get(path, std::string_view(ToString(name)), parent, isResetPos);
  }

  /// Files `o` as idle under its current name, moves it under the pool node when `isResetParent`
  /// (keeping its world position) and hides it. A copy already idle under that name is left as
  /// it is, with the warning "ObjectPool: <name> is recycled twice" (filed twice, it would be
  /// handed out to two owners). Returns `o`.
  eng::Node* Recycle(eng::Node* o, bool isResetParent);
  /// Loads the template `name` (as Get finds it) without making a copy, and makes room for
  /// kPreloadIdleCapacity of its copies on the idle list, so neither its first copy nor the first
  /// ones handed back cost a file read or an allocation in a frame. False (the loader logs) when
  /// it is missing.
  bool Preload(std::string_view path, std::string_view name);
  /// Preload, then makes copies of `name` until `idleCopies` of them are idle: for templates whose
  /// copies are needed at unpredictable moments up to a known bound (the parked cars), so none is
  /// made mid-game. Returns false (the loader logs) when the template is missing.
  bool Prewarm(std::string_view path, std::string_view name, std::size_t idleCopies);
  /// Prewarm spread over frames, for copies no one needs in the first seconds (the parked cars):
  /// queues the request, and each PrewarmNext call does one piece of the queue, in the order
  /// requested: a template's load, or one copy. A copy handed out before its turn is made as Get
  /// makes any copy; the queue then makes idle ones up to `idleCopies` as Prewarm would.
  void PrewarmLater(std::string_view path, std::string_view name, std::size_t idleCopies);
  /// Does the next piece of the queued prewarming. False when nothing was left to do.
  bool PrewarmNext();
  /// Idle copies a preloaded template has room for before its idle list grows.
  static constexpr std::size_t kPreloadIdleCapacity = 4;
  /// From now on copies of the template `name` are made in batches: when none is idle, as many
  /// copies as were made before (at least one more) are made with the one handed out and filed as
  /// idle, so a slowly growing peak makes copies at doubling steps instead of one at each new
  /// peak. For light templates handed out in bursts (the flying units), not for ones whose
  /// copies do work while they exist.
  void GrowInBatches(std::string_view name);

  eng::Node* PoolTrans();
  eng::Node* GetTrans() { return PoolTrans(); }
  /// Idle copies filed under `cloneName` (tests, diagnostics).
  std::size_t IdleCount(std::string_view cloneName) const;

 private:
  /// Idle copies of one name, first in, first out, in storage that is reused: handing out and
  /// giving back allocates nothing once the list has held its most copies.
  struct IdleList {
    std::vector<eng::Weak<eng::Node>> items;
    std::size_t head = 0;  // items before head were handed out
    bool empty() const { return head == items.size(); }
    std::size_t size() const { return items.size() - head; }
    eng::Node* PopFront();
    void PushBack(eng::Node* o);
  };
  eng::Node* Take(std::string_view path, std::string_view name, eng::Node* parent, bool isResetPos);
  /// The cached template, loaded on first use; null when missing.
  const eng::Node* Template(std::string_view path, std::string_view name);
  /// The template (as Template), with its idle list made and room on it for `idleCopies` (at least
  /// kPreloadIdleCapacity); leaves cloneName_ naming its copies. Null when missing.
  const eng::Node* PrepareIdle(std::string_view path, std::string_view name, std::size_t idleCopies);
  /// A new copy of `templ`, named cloneName_, filed as idle.
  void MakeIdleCopy(const eng::Node& templ);
  struct PrewarmRequest {
    std::string path, name;
    std::size_t idleCopies = 0;
  };
  std::vector<PrewarmRequest> prewarmQueue_;
  std::size_t prewarmNext_ = 0;
  std::map<std::string, IdleList, std::less<>> poolDic;
  std::string cloneName_;  // name + "(Clone)", built in place for each request
  std::map<std::string, std::size_t, std::less<>> batchMade_;  // templates grown in batches: copies made
  std::map<std::string, const eng::Node*, std::less<>> GODic;  // kept by LocalAssetMgr; null: missing
  eng::Weak<eng::Node> poolTrans;
};

}  // namespace cw
