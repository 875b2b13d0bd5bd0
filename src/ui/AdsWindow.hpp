#pragma once
// The modal window through which every ad reward is granted: it shows the panel of the reward on
// offer, plays a rewarded advertisement when asked, performs the reward once the advertisement has
// been watched, runs its opener's action and closes. The offline earnings screen is the same window
// on its offline panel, which can also take the earnings without an advertisement.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "core/Send.hpp"
#include "core/GamePorts.hpp"
#include "core/ADRewardType.hpp"
#include "ui/BaseWindow.hpp"

namespace eng {
class Button;
class Node;
class Text;
}  // namespace eng

namespace cw {

class AdsWindow;
class FacilityPointData;

/// One reward's panel of the ads window.
class AdsPanelView {
 public:
  static constexpr std::string_view kButtonPath = "button";
  static constexpr std::string_view kButtonTextPath = "button/Text";
  static constexpr std::string_view kCollectPath = "btnCollect";
  static constexpr std::string_view kIronTextPath = "Iron/Text";
  static constexpr std::string_view kGlassTextPath = "glass/Text";
  static constexpr std::string_view kAwayTextPath = "Time";  // offline panel: the time away

  /// Binds the panel node's buttons; the node is hidden afterwards.
  AdsPanelView(AdsWindow& window, eng::Node* node, ADRewardType type);
  /// Shows or hides the panel; a shown resource or offline panel works out what it pays.
  void Show(bool show);
  /// While the service paces this panel's placement, its button is disabled and counts down
  /// ("Ready in 1:05"); once the pace has run out it is the plain button again. Each frame the
  /// panel is shown; the label is rewritten only when the shown second changes.
  void RefreshPace();

  eng::Node* go = nullptr;
  ADRewardType type;
  eng::Button* button = nullptr;
  eng::Button* btnCollect = nullptr;
  FacilityPointData* metalPoint = nullptr;
  FacilityPointData* glassPoint = nullptr;
  eng::Text* txtIron = nullptr;
  float metalMul = 2.0f;
  eng::Text* txtGlass = nullptr;
  float glassMul = 2.0f;
  int rewardIron = 0;   // metal units on offer
  int rewardGlass = 0;  // glass units on offer

 private:
  void OnClick();
  void OnCollectClick();
  /// The advertisement was watched: the reward, then the window's own success.
  void SuccessAD();
  void CollectResources(float mul);
  AdsWindow& window_;
  eng::Text* txtAway_ = nullptr;
  eng::Text* txtButton_ = nullptr;
  std::string buttonLabel_;   // the button's own label, shown when not paced
  std::string buttonKey_;     // its string-table key, when the template binds one
  int shownPaceSeconds_ = 0;  // the countdown on the button; 0 when it shows its own label
};

class AdsWindow : public BaseWindowWrapper<AdsWindow> {
 public:
  eng::Button* BackButton() override { return btnClose; }
  static constexpr std::string_view kClosePath = "BG/Top/btnClose";
  /// Panel nodes (children of the window) and their rewards, in the order they are built.
  static constexpr std::pair<std::string_view, ADRewardType> kPanels[] = {
      {"Resource", ADRewardType::Resources},      {"Workers", ADRewardType::CarWorker},
      {"Manager", ADRewardType::Manager},         {"Boost", ADRewardType::CompleteBuild},
      {"BoostAirpart", ADRewardType::CompleteAirPart}, {"Waiting  List", ADRewardType::Schedule},
      {"Offline", ADRewardType::Offline},
  };

  AdsWindow() = default;
  /// A copy of the template's component: settings only, the panels are built on the copy.
  AdsWindow(const AdsWindow& other) : BaseWindowWrapper<AdsWindow>(other) {}
  AdsWindow& operator=(const AdsWindow&) = delete;

  /// Opens the window on `type`; `action` runs once after a watched advertisement (the queue
  /// openers pass the build that joins the queue). The offline panel has no close button.
  static void OpenWindow(ADRewardType type, std::function<void()> action);
  /// Opens the offline panel for `offlineTime` seconds away.
  static void OpenOfflineWindow(std::int64_t offlineTime);
  /// True while the window is open on `type`.
  static bool IsShowing(ADRewardType type);
  /// Runs the opener's action, if any, then closes the window.
  void SuccessAD();
  /// After an advertisement asked for on `type` with the opener's `openerAction` was watched:
  /// runs that action and closes the window if it still shows `type`.
  void SuccessAD(ADRewardType type, const std::function<void()>& openerAction);

  void InitCtrl() override;
  void OnPreOpen() override;
  void InitMsg() override;
  void ClearMsg() override;
  void Update() override;

  std::int64_t offlineTime = 0;  // seconds away, read by the offline panel
  ADRewardType curRewardType = ADRewardType::Resources;
  std::function<void()> action;
  eng::Button* btnClose = nullptr;
  /// The panels, in kPanels order.
  const std::vector<std::shared_ptr<AdsPanelView>>& viewDic() const { return viewDic_; }

 private:
  void OnBuildTargetChange(Payload objs);
  std::vector<std::shared_ptr<AdsPanelView>> viewDic_;
  int closeListener_ = -1;
};

/// The ads window as the offers port (GamePorts): the build overlay's boost, the reward
/// characters, the offline tracker, the reward timers and the player's reward operations reach it
/// through this.
IOffers& AdsWindowOffers();

}  // namespace cw
