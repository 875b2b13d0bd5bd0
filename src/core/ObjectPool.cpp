/*
 * Hands out scene copies by name, taking the oldest idle one first and instantiating the cached
 * template only when none is left. A copy returns through Recycle, which files it under its
 * current name, so that name ties it to its idle list. Take and PrepareIdle leave the wanted copy
 * name in cloneName_, and MakeIdleCopy relies on it, so one of them must run first for the same
 * template. Prewarming fills the same lists ahead of need, at once or piece by piece.
 */
#include "core/ObjectPool.hpp"

#include <algorithm>

#include "core/LocalAssetMgr.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Scene.hpp"

namespace cw {

void ObjectPool::Init() { PoolTrans(); }

eng::Node* ObjectPool::PoolTrans() {
  // The handle is weak: if the node is gone, the code below makes a new one.
  if (eng::Node* n = poolTrans.Get()) return n;
  eng::Node& node = eng::Scene::Current().CreateNode("Pool");
  node.MarkDontDestroyOnLoad();
  poolTrans = &node;
  return &node;
}

eng::Node* ObjectPool::Get(std::string_view name, eng::Node* parent, bool isResetPos) { return Take({}, name, parent, isResetPos); }
eng::Node* ObjectPool::Get(std::string_view name, bool isResetPos) { return Take({}, name, PoolTrans(), isResetPos); }
eng::Node* ObjectPool::Get(std::string_view path, std::string_view name, eng::Node* parent, bool isResetPos) {
  return Take(path, name, parent, isResetPos);
}
eng::Node* ObjectPool::Get(std::string_view path, std::string_view name, bool isResetPos) {
  return Take(path, name, PoolTrans(), isResetPos);
}

// The list must not be empty. The result is null when the copy was destroyed while idle, which is
// why Take loops. With four items, the first pop only moves head to 1; the second makes it 2, and
// since 2 * 2 >= 4 the two used slots are erased and head returns to 0.
eng::Node* ObjectPool::IdleList::PopFront() {
  eng::Node* o = items[head].Get();
  items[head++].Reset();
  if (head == items.size()) {
    items.clear();
    head = 0;
  } else if (head * 2 >= items.size()) {
    // Move the live half to the front so the storage stays at twice the most copies idle.
    items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(head));
    head = 0;
  }
  return o;
}

void ObjectPool::IdleList::PushBack(eng::Node* o) {
  // Slots before head were handed out: reuse them before the storage grows, so a list reserved
  // for N idle copies takes N back without allocating however its copies come and go.
  if (items.size() == items.capacity() && head > 0) {
    // With capacity 4, four slots and head at 1, this leaves three slots, so the append below fits
    // without growing.
    items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(head));
    head = 0;
  }
  items.emplace_back(o);
}

eng::Node* ObjectPool::Take(std::string_view path, std::string_view name, eng::Node* parent, bool isResetPos) {
  cloneName_.assign(name);
  cloneName_.append("(Clone)");
  eng::Node* copy = nullptr;
  if (auto idle = poolDic.find(cloneName_); idle != poolDic.end()) {
    // Copies destroyed behind the pool's back are skipped rather than handed out.
    while (!copy && !idle->second.empty()) copy = idle->second.PopFront();
    if (copy) copy->SetParent(parent, true);
  }
  if (!copy) {
    const eng::Node* templ = Template(path, name);
    if (!templ) return nullptr;
    copy = &eng::Scene::Current().Instantiate(*templ, parent);
    if (auto batch = batchMade_.find(name); batch != batchMade_.end()) {
      // Counts for a batched name run 0, 2, 5, 11: the first miss makes one copy plus one spare,
      // the next one plus two spares, the next one plus five.
      const std::size_t spares = std::max<std::size_t>(batch->second, 1);
      for (std::size_t i = 0; i < spares; ++i) MakeIdleCopy(*templ);
      batch->second += spares + 1;
    }
  }
  // Recycle files by name, so a copy handed out under another name would come back to the wrong
  // list.
  if (copy->name() != cloneName_) copy->SetName(cloneName_);
  if (isResetPos) {
    copy->SetLocalPosition(glm::vec3(0.0f));
    copy->SetLocalEulerAngles(glm::vec3(0.0f));
  }
  // Activated last, once its name, parent and any reset placement are in place.
  copy->SetActive(true);
  return copy;
}

eng::Node* ObjectPool::Recycle(eng::Node* o, bool isResetParent) {
  if (!o) return nullptr;
  auto found = poolDic.find(o->name());
  if (found == poolDic.end()) found = poolDic.emplace(o->name(), IdleList{}).first;
  IdleList& idle = found->second;
  // Slots before head were already handed out and reset, so only the live part is searched; the
  // cost grows with the idle copies of this name.
  for (std::size_t i = idle.head; i < idle.items.size(); ++i) {
    if (idle.items[i].Get() == o) {
      eng::log::Warning("ObjectPool: " + o->name() + " is recycled twice");
      return o;
    }
  }
  idle.PushBack(o);
  if (isResetParent) o->SetParent(PoolTrans(), true);
  o->SetActive(false);
  return o;
}

const eng::Node* ObjectPool::Template(std::string_view path, std::string_view name) {
  auto templ = GODic.find(name);
  if (templ == GODic.end()) {
    // A missing template is remembered as null too: reported on the first request only.
    const std::string key(name);
    // Path "A" and name "B" ask for "A/B"; an empty path asks for "B" alone. The cache key is the
    // name in both cases.
    templ = GODic.emplace(key, LocalAssetMgr::Instance().PrefabTemplate(path.empty() ? key : std::string(path) + "/" + key)).first;
  }
  return templ->second;
}

bool ObjectPool::Preload(std::string_view path, std::string_view name) { return PrepareIdle(path, name, 0) != nullptr; }

void ObjectPool::GrowInBatches(std::string_view name) {
  // Asking again for a name keeps its count, so the batch size does not fall back to one.
  if (!batchMade_.contains(name)) batchMade_.emplace(std::string(name), 0);
}

bool ObjectPool::Prewarm(std::string_view path, std::string_view name, std::size_t idleCopies) {
  const eng::Node* templ = PrepareIdle(path, name, idleCopies);
  if (!templ) return false;
  // PrepareIdle has just set cloneName_ and made its list, so the lookup cannot miss. With three
  // idle and five wanted, two are made.
  for (std::size_t n = poolDic.find(cloneName_)->second.size(); n < idleCopies; ++n) MakeIdleCopy(*templ);
  return true;
}

void ObjectPool::PrewarmLater(std::string_view path, std::string_view name, std::size_t idleCopies) {
  prewarmQueue_.push_back(PrewarmRequest{std::string(path), std::string(name), idleCopies});
}

bool ObjectPool::PrewarmNext() {
  // A request stays current until its list is full, and finished or missing ones are stepped over
  // within the same call. For an unloaded template with two copies wanted and none taken
  // meanwhile, the first call loads it, the next two make a copy each, and the fourth moves on.
  while (prewarmNext_ < prewarmQueue_.size()) {
    const PrewarmRequest& r = prewarmQueue_[prewarmNext_];
    // Must be read before PrepareIdle, which adds the name to the cache.
    const bool parsed = GODic.contains(r.name);
    const eng::Node* templ = PrepareIdle(r.path, r.name, r.idleCopies);
    if (!parsed && templ) return true;  // the template's parse was this call's piece
    if (templ && poolDic.find(cloneName_)->second.size() < r.idleCopies) {
      MakeIdleCopy(*templ);
      return true;
    }
    ++prewarmNext_;
  }
  prewarmQueue_.clear();
  prewarmNext_ = 0;
  return false;
}

const eng::Node* ObjectPool::PrepareIdle(std::string_view path, std::string_view name, std::size_t idleCopies) {
  const eng::Node* templ = Template(path, name);
  if (!templ) return nullptr;
  // The idle list too, so neither these copies nor the first ones handed back allocate.
  cloneName_.assign(name);
  cloneName_.append("(Clone)");
  auto idle = poolDic.find(cloneName_);
  if (idle == poolDic.end()) idle = poolDic.emplace(cloneName_, IdleList{}).first;
  // Used slots before head still take up storage, so they are added to the room asked for: head 2
  // and three wanted copies reserve 2 + 4 = 6.
  idle->second.items.reserve(idle->second.head + std::max(idleCopies, kPreloadIdleCapacity));
  return templ;
}

void ObjectPool::MakeIdleCopy(const eng::Node& templ) {
  eng::Node& copy = eng::Scene::Current().Instantiate(templ, PoolTrans());
  copy.SetName(cloneName_);
  // The copy was created under the pool node, so Recycle need not move it.
  Recycle(&copy, false);
}

std::size_t ObjectPool::IdleCount(std::string_view cloneName) const {
  auto it = poolDic.find(cloneName);
  return it == poolDic.end() ? 0 : it->second.size();
}

}  // namespace cw
