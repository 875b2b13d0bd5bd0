#pragma once
// Maps the game's short asset names to paths in the packaged assets and loads them. Every look-up
// stays inside the asset root; a name that would leave it is handled as a missing asset.
#include <functional>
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

  /// Number of template files read so far (the object pool promises one load per template).
  int templateLoads() const { return templateLoads_; }

 private:
  std::unique_ptr<eng::Node> LoadTemplate(const std::string& path, const char* failure);
  int templateLoads_ = 0;
};

}  // namespace cw
