#include "core/ObjectPool.hpp"

#include "core/LocalAssetMgr.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Scene.hpp"

namespace cw {

void ObjectPool::Init() { PoolTrans(); }

eng::Node* ObjectPool::PoolTrans() {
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

eng::Node* ObjectPool::Take(std::string_view path, std::string_view name, eng::Node* parent, bool isResetPos) {
  const std::string key(name);
  const std::string cloneName = key + "(Clone)";
  eng::Node* copy = nullptr;
  if (auto idle = poolDic.find(cloneName); idle != poolDic.end()) {
    // Copies destroyed behind the pool's back are skipped rather than handed out.
    while (!copy && !idle->second.empty()) {
      copy = idle->second.front().Get();
      idle->second.pop_front();
    }
    if (copy) copy->SetParent(parent, true);
  }
  if (!copy) {
    auto templ = GODic.find(key);
    if (templ == GODic.end()) {
      auto loaded = LocalAssetMgr::Instance().Load_Prefab(path.empty() ? key : std::string(path) + "/" + key);
      if (!loaded) return nullptr;  // not cached: a later request tries (and reports) again
      templ = GODic.emplace(key, std::move(loaded)).first;
    }
    copy = &eng::Scene::Current().Instantiate(*templ->second, parent);
  }
  copy->SetName(cloneName);
  if (isResetPos) {
    copy->SetLocalPosition(glm::vec3(0.0f));
    copy->SetLocalEulerAngles(glm::vec3(0.0f));
  }
  copy->SetActive(true);
  return copy;
}

eng::Node* ObjectPool::Recycle(eng::Node* o, bool isResetParent) {
  if (!o) return nullptr;
  auto& idle = poolDic[o->name()];
  for (const eng::Weak<eng::Node>& w : idle) {
    if (w.Get() == o) {
      eng::log::Warning("ObjectPool: " + o->name() + " is recycled twice");
      return o;
    }
  }
  idle.emplace_back(o);
  if (isResetParent) o->SetParent(PoolTrans(), true);
  o->SetActive(false);
  return o;
}

std::size_t ObjectPool::IdleCount(std::string_view cloneName) const {
  auto it = poolDic.find(cloneName);
  return it == poolDic.end() ? 0 : it->second.size();
}

}  // namespace cw
