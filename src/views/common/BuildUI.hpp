#pragma once
// The overlay floating above a build site while something is built there: one row per material
// with its delivered/cost text, a fill bar of the whole requirement and a boost button; for a
// facility also a construction-timer mode. Each facility view and the car view own one.
#include <string>
#include <vector>

#include "core/CoDelegator.hpp"
#include "platform/scene/Object.hpp"
#include "platform/tween/Tween.hpp"
#include "views/common/ResItem.hpp"

namespace eng {
class Node;
class Image;
class Button;
class Text;
}  // namespace eng

namespace cw {

class FacilityData;
class IBuild;
class IBuildData;

class BuildUI {
 public:
  /// Object pool group and template of the overlay.
  static constexpr const char* kPoolGroup = "UI";
  static constexpr const char* kTemplate = "BuildUI";
  /// Node paths from the overlay's root: the contract with the template.
  static constexpr const char* kContentPath = "content";
  static constexpr const char* kFillPath = "content/layout/bg/fill";
  static constexpr const char* kRowPath = "content/layout/ResItem";
  static constexpr const char* kBoostPath = "content/Boost";
  static constexpr const char* kSchedulePath = "schedule";
  static constexpr const char* kScheduleFillPath = "schedule/fill";
  /// The line saying why the build waits, in the fill bar's place (hidden while it does not).
  static constexpr const char* kWaitingPath = "content/layout/waiting";
  static constexpr const char* kWaitingTextPath = "content/layout/waiting/Text";
  /// The string key of what that line and the car window say while a car part waits for the
  /// crew ("Workers busy with {facility}", the title of the facility the workers carry for).
  static constexpr const char* kWorkersBusyKey = "car.workers_busy";
  /// Length of the fill tweens, seconds.
  static constexpr float kFillSeconds = 0.1f;

  /// Looks up the children, wires the boost button and hides the row template. A null object
  /// (missing template) gives an overlay that does nothing.
  explicit BuildUI(eng::Node* itemGO);
  ~BuildUI();
  BuildUI(const BuildUI&) = delete;
  BuildUI& operator=(const BuildUI&) = delete;

  /// Binds to `site` and its buildable: shows the materials mode when it is Building, hides the
  /// overlay otherwise.
  void SetData(IBuild* site);
  /// Unbinds and hides.
  void ClearData();
  /// Shows the materials mode above the site (nothing when unbound or not Building). The boost
  /// button appears one frame later.
  void ShowUI();
  /// Hides the boost button and the overlay.
  void HideUI();
  /// Switches to the construction-timer mode above the site's timer position; the overlay's
  /// own activity is left as it is.
  void ShowBuildUI();
  /// Puts the overlay over its site's position for the mode shown (materials or timer); sideways
  /// it leans kLandscapeLean of its distance toward the camera's middle (see leansSideways). Show
  /// and the timer mode
  /// place it; a turned screen places it again.
  void Place();
  static constexpr float kLandscapeLean = 0.35f;
  /// Whether it leans sideways (a facility's does; the car part's stands beside the car).
  bool leansSideways = true;
  /// After a delivery: eases the fill to the new share and redraws the rows.
  void RefreshCurrency();
  /// While the timer runs: eases the timer fill to the build progress (linear).
  void RefreshBuildTime();
  /// What the boost button does: the ads window for the matching completion reward.
  void OnBtnBoostClick();
  /// Shows "Workers busy with <title>" in the fill bar's place while the build waits for the crew
  /// to finish carrying for `aheadOf`; null brings the bar back. Writes only when it changes.
  void ShowWaitingFor(const FacilityData* aheadOf);

  eng::Node* ItemGO = nullptr;
  eng::Node* Trans = nullptr;
  IBuild* BuildView = nullptr;
  IBuildData* BuildData = nullptr;

  /// Every overlay that exists (the facility views' and the car view's), in creation order: the
  /// name plates step aside for whichever is shown over them.
  static const std::vector<BuildUI*>& All();
  /// Whether it floats over the site now.
  bool Shown() const;

  /// The material rows made so far (tests and diagnostics).
  const std::vector<ResItem>& Rows() const { return itemProxyList; }

 private:
  void RebuildRows();
  void StopBoostRoutine();
  Routine ShowBoostNextFrame();

  std::vector<ResItem> itemProxyList;
  eng::Node* itemPrefab = nullptr;
  eng::Node* scheduleGO = nullptr;
  eng::Node* contentGO = nullptr;
  eng::Image* imgFill = nullptr;
  eng::Image* imgBuildFill = nullptr;
  eng::Button* btnBoost = nullptr;
  eng::Node* waitingGO = nullptr;
  eng::Node* barGO = nullptr;
  eng::Text* txtWaiting = nullptr;
  const FacilityData* waitingFor_ = nullptr;
  bool schedulePlaced_ = false;  // placed at the timer's position (ShowBuildUI), else the materials'
  std::string waitingText_;  // kept, so a new line allocates nothing once it held the longest
  eng::Weak<eng::Button> boostRef;  // the button may outlive or predecease the overlay
  eng::Tween fillTW;
  eng::Tween buildFillTW;
  CoroutineHandle boostRoutine;
};

}  // namespace cw
