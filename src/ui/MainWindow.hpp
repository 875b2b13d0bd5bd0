#pragma once
// The main screen: the facility and car buttons with their badges, the reward panel and flying
// reward roots, and the guide finger that points a first-time player at the facility button.
#include <functional>
#include <memory>
#include <optional>

#include "core/Send.hpp"
#include "ui/BaseWindow.hpp"
#include "ui/MainBtnView.hpp"

namespace eng {
class Button;
}  // namespace eng

namespace cw {

class RewardTimePanelProxy;
class FlyRewardProxy;

class MainWindow : public BaseWindowWrapper<MainWindow> {
 public:
  // Control paths below the window root (the template's contract).
  static constexpr const char* kBtnFacPath = "Root/Button/BtnFac";
  static constexpr const char* kBtnCarPath = "Root/Button/BtnCar";
  static constexpr const char* kRewardTimePath = "Root/ADRewardTime";
  static constexpr const char* kFlyRewardPath = "FlyReward";
  static constexpr const char* kFingerPath = "Root/Button/BtnFac/imgFinger";
  /// The gear: opens the settings window.
  static constexpr const char* kBtnSettingsPath = "Root/BtnSettings";
  /// Sideways only: the car's goal line and bar beside the site (the lift's own bar upright).
  static constexpr const char* kGoalPath = "Root/Goal";
  static constexpr const char* kGoalFillPath = "Root/Goal/imgFill";
  static constexpr const char* kGoalTextPath = "Root/Goal/txtGoal";

  std::optional<MainBtnView> btnFac;
  std::optional<MainBtnView> btnCar;
  std::unique_ptr<RewardTimePanelProxy> rewardTimeProxy;  // the reward panel on kRewardTimePath
  std::unique_ptr<FlyRewardProxy> flyRewardProxy;          // the flying reward on kFlyRewardPath
  eng::Node* imgFinger = nullptr;
  eng::Button* btnSettings = nullptr;
  /// The reward panel's root: hidden while a modal window or the showcase covers the main
  /// screen, where its offers would look tappable over the payoff but take no taps.
  eng::Node* rewardPanel = nullptr;
  eng::Node* flyReward = nullptr;  // kFlyRewardPath, hidden with the panel while a window covers the screen
  eng::Node* goal = nullptr;       // kGoalPath, shown while the site's goal line is not

  MainWindow();
  /// A template copy starts without controls; InitCtrl finds its own.
  MainWindow(const MainWindow& other);
  ~MainWindow() override;

  void InitCtrl() override;
  void OnPreOpen() override;
  void OnClose() override;
  void InitMsg() override;
  void ClearMsg() override;
  void Update() override;

  /// Badges and animations of both buttons, then the guide finger.
  void Refresh();
  /// The car button is shown exactly when the facilities allow building the car.
  void RefreshBtn();
  /// The guide finger is shown exactly while the guide is on and no modal or system window covers
  /// the main screen (it would point through the window at a button the player cannot press).
  void FreshGuide();

 private:
  void OnBtnFacClick();
  void OnBtnCarClick();
  void OnBtnSettingsClick();
  void OnRefresh(Payload) { Refresh(); }
  void OnRefreshBtn(Payload) { RefreshBtn(); }
  void OnFreshGuide(Payload) { FreshGuide(); }
  void OnADRewardShow(Payload objs);
  int settingsListener_ = 0;
};

}  // namespace cw
