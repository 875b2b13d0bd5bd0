#pragma once
// The factory site's stage: the ground with its walkable "Ground" area, the camera, the light and
// the empty lots that stand for locked facilities. Loaded once, before the first facility view.
#include <string_view>

#include "core/Singleton.hpp"
#include "platform/scene/Object.hpp"

namespace eng {
class Node;
}

namespace cw {

class SiteScene : public Singleton<SiteScene> {
 public:
  /// Object pool group and template of the site.
  static constexpr const char* kPoolGroup = "Site";
  static constexpr const char* kTemplate = "Site";
  /// Parent of the locked-facility lots; each lot is named after its facility template.
  static constexpr const char* kLotsPath = "Lots";
  /// Children of a lot: the padlock of a facility that may not be built yet, and the marks of
  /// one that may ("Ready"); exactly one of them shows.
  static constexpr const char* kLotLockedPath = "Padlock";
  static constexpr const char* kLotReadyPath = "Ready";

  /// Registers the engine's component types and takes the site from the pool, once. A missing
  /// template is reported by the loader; the game then runs on an empty stage (no navigation
  /// mesh: workers reach every target at once).
  eng::Node* Load();
  eng::Node* Root() const { return root_.Get(); }
  /// Hides the lot of a facility that now has its own view.
  void HideLot(std::string_view facilityTemplate);
  /// Shows a lot as ready to build (stakes and a plus) or as locked (the padlock).
  void MarkLot(std::string_view facilityTemplate, bool buildable);
  /// A facility placed after the mesh was built carves its obstacle into the mesh: only the
  /// tiles under its footprint are rebuilt.
  void RefreshNavigation();

 private:
  eng::Weak<eng::Node> root_;
  bool loaded_ = false;
};

}  // namespace cw
