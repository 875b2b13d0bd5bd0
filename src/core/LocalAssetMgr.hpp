#pragma once
// Maps the game's short asset names to paths in the packaged assets and loads them. Every look-up
// stays inside the asset root; a name that would leave it is handled as a missing asset.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

  /// Number of template files read so far. Each path is read at most once per run: later
  /// requests copy the kept template, and a missing one is reported on the first request only.
  int templateLoads() const { return templateLoads_; }

 private:
  const eng::Node* Template(const std::string& path, const char* failure);
  std::unique_ptr<eng::Node> CopyOf(const std::string& path, const char* failure);
  // Every template read, by path; null for one that is missing or refused.
  std::map<std::string, std::unique_ptr<eng::Node>, std::less<>> templates_;
  int templateLoads_ = 0;
};

}  // namespace cw
