/*
 * Turns short names into asset paths and keeps each template it reads in one map, from which the
 * Load calls clone. Prefetching fills that same map ahead of use, so a later load finds its
 * template already parsed. Sprites and table texts bypass the map.
 */
#include "core/LocalAssetMgr.hpp"

#include "platform/assets/AssetRoot.hpp"
#include "platform/gfx/SpriteAtlas.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefab/Prefab.hpp"

namespace cw {

const eng::Node* LocalAssetMgr::Template(const std::string& path, const char* failure) {
  if (auto it = templates_.find(path); it != templates_.end()) return it->second.get();
  eng::PrefabReport report;
  auto node = eng::PrefabLoader::FromAsset(path, report);
  if (node) ++templateLoads_;
  else eng::log::Error(failure + path);
  // A failed read is stored too, as null, so later requests end at the look-up above without
  // reading or logging again.
  return templates_.emplace(path, std::move(node)).first->second.get();
}

void LocalAssetMgr::Prefetch(std::vector<std::string> paths, int idleCalls) {
  // Replaces the queue: paths still unread from an earlier call are dropped.
  prefetch_ = std::move(paths);
  nextPrefetch_ = 0;
  prefetchIdle_ = idleCalls;
}

bool LocalAssetMgr::PrefetchNext() {
  if (prefetchIdle_ > 0) {
    --prefetchIdle_;
    // With idleCalls 2, two calls only count down and the third reads; true here tells the caller
    // that work remains.
    return nextPrefetch_ < prefetch_.size();
  }
  while (nextPrefetch_ < prefetch_.size()) {
    const std::string& path = prefetch_[nextPrefetch_++];
    // Paths already tried, even missing ones, are passed over within the same call.
    if (templates_.contains(path)) continue;
    // The failure is logged only on the first request, so the text must match the one the later
    // Load call would give.
    Template(path, path.starts_with("ui/Win_") ? "Failed UIPrb_Local from " : "Failed Load_UIPrefab from ");
    return nextPrefetch_ < prefetch_.size();
  }
  return false;
}

std::unique_ptr<eng::Node> LocalAssetMgr::CopyOf(const std::string& path, const char* failure) {
  const eng::Node* templ = Template(path, failure);
  return templ ? templ->CloneTemplate() : nullptr;
}

std::unique_ptr<eng::Node> LocalAssetMgr::Load_UI(std::string_view name) {
  return CopyOf("ui/Win_" + std::string(name), "Failed UIPrb_Local from ");
}

std::unique_ptr<eng::Node> LocalAssetMgr::Load_UIPrefab(std::string_view name) {
  return CopyOf("ui/Prefab/" + std::string(name), "Failed Load_UIPrefab from ");
}

std::unique_ptr<eng::Node> LocalAssetMgr::Load_Prefab(std::string_view path) {
  return CopyOf("Prefab/" + std::string(path), "Failed Load_UIPrefab from ");
}

const eng::Node* LocalAssetMgr::PrefabTemplate(std::string_view path) {
  return Template("Prefab/" + std::string(path), "Failed Load_UIPrefab from ");
}

const eng::Sprite* LocalAssetMgr::Load_UISprite(std::string_view pack, std::string_view name) {
  const eng::Sprite* sprite = eng::SpriteLibrary::Get(pack, name);
  if (!sprite) eng::log::Error("Load_UISprite: sprite = Atlas/" + std::string(pack) + "/" + std::string(name) + ", failed!");
  return sprite;
}

void LocalAssetMgr::Load_RefData(std::string_view name, const std::function<void(const TextAsset*)>& callback) {
  const std::string path = "refdata/" + std::string(name);
  auto text = eng::AssetRoot::ReadText(path, {".txt", ".tsv"});
  if (!text) {
    eng::log::Error("Failed Load_RefData from " + path);
    if (callback) callback(nullptr);
    return;
  }
  // Lives only until this function returns, so the callback must not keep the pointer.
  const TextAsset asset{std::string(name), std::move(*text)};
  if (callback) callback(&asset);
}

}  // namespace cw
