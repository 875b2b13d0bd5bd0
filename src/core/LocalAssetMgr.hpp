#pragma once
// Maps the game's short asset names to paths in the packaged assets and loads them. Every look-up
// stays inside the asset root; a name that would leave it is handled as a missing asset.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.hpp"
#include "platform/scene/Node.hpp"

namespace eng {
struct Sprite;
}

namespace cw {

/// A loaded text asset (design tables).
struct TextAsset {
  std::string name;
  std::string text;
};

class LocalAssetMgr : public Singleton<LocalAssetMgr> {
 public:
  /// Window template "ui/Win_" + name; logs "Failed UIPrb_Local from " + path when missing.
  std::unique_ptr<eng::Node> Load_UI(std::string_view name);
  /// "ui/Prefab/" + name; logs "Failed Load_UIPrefab from " + path when missing.
  std::unique_ptr<eng::Node> Load_UIPrefab(std::string_view name);
  /// Scene object template "Prefab/" + path; logs "Failed Load_UIPrefab from " + path when missing.
  std::unique_ptr<eng::Node> Load_Prefab(std::string_view path);
  /// Sprite "Atlas/<pack>/<name>"; logs "Load_UISprite: sprite = " + path + ", failed!" and
  /// returns null when missing.
  const eng::Sprite* Load_UISprite(std::string_view pack, std::string_view name);
  /// Table text "refdata/" + name; `callback` runs at once with the asset, or with null after the
  /// error "Failed Load_RefData from " + path.
  void Load_RefData(std::string_view name, const std::function<void(const TextAsset*)>& callback);

  /// The scene object template "Prefab/" + path itself, kept for the whole run (the object pool
  /// copies it); null when missing, logged as Load_Prefab does.
  const eng::Node* PrefabTemplate(std::string_view path);

  /// Queues templates (asset paths without extension: "ui/Win_CarWindow", "Prefab/Zadazi/Zadazi2")
  /// to be read ahead of their first use, one per PrefetchNext: a window or a scene object first
  /// needed in play is then copied from memory instead of parsed in that frame (a 57 KB window
  /// template is about 1.5 ms).
  /// The first `idleCalls` PrefetchNext calls read nothing (frames already busy with other
  /// start-up work spread over frames).
  void Prefetch(std::vector<std::string> paths, int idleCalls = 0);
  /// Reads the next queued template not read yet (at most one file); false once none is left.
  bool PrefetchNext();

  /// Number of template files read so far. Each path is read at most once per run: later
  /// requests copy the kept template, and a missing one is reported on the first request only.
  int templateLoads() const { return templateLoads_; }

 private:
  const eng::Node* Template(const std::string& path, const char* failure);
  std::unique_ptr<eng::Node> CopyOf(const std::string& path, const char* failure);
  // Every template read, by path; null for one that is missing or refused.
  std::map<std::string, std::unique_ptr<eng::Node>, std::less<>> templates_;
  std::vector<std::string> prefetch_;
  std::size_t nextPrefetch_ = 0;
  int prefetchIdle_ = 0;
  int templateLoads_ = 0;
};

}  // namespace cw
