#pragma once
// Where the player starts car parts: one row per part of the current car not yet complete, with
// its icon, name, what it waits for (the previous part, or the facilities making its materials)
// and a build button that starts it, or reserves it behind the running part after a rewarded
// advertisement. Shows the part queue.
#include <memory>
#include <string>
#include <vector>

#include "core/Send.hpp"
#include "platform/scene/Object.hpp"
#include "ui/BaseWindow.hpp"
#include "ui/SchedulePanel.hpp"

namespace eng {
class Button;
class Image;
class Text;
}  // namespace eng

namespace cw {

class CarPartData;
class FacilityData;

/// One row of the part list.
class CarPartItemView {
 public:
  static constexpr const char* kTitlePath = "title";
  static constexpr const char* kIconPath = "Icons/imgPart";
  static constexpr const char* kStatusBgPath = "condition button";
  static constexpr const char* kNeedPrePath = "condition button/NeddPre";
  static constexpr const char* kNeedPreTextPath = "condition button/NeddPre/txtNeed";
  static constexpr const char* kCompletePath = "condition button/Complete/txtNeed";
  static constexpr const char* kNeedFacPath = "condition button/NeedFac";
  static constexpr const char* kFacIconPath = "condition button/NeedFac/fac/img";
  static constexpr const char* kBuildPath = "build button";
  /// The advertisement mark on the build button while its press would open one.
  static constexpr const char* kAdMarkPath = "build button/ad";
  /// Status background: waiting or reserved, and building.
  static constexpr const char* kColorWaiting = "#457BFF";
  static constexpr const char* kColorBuilding = "#FFBF4C";

  explicit CarPartItemView(eng::Node& row);
  CarPartItemView(const CarPartItemView&) = delete;
  CarPartItemView& operator=(const CarPartItemView&) = delete;

  void SetData(CarPartData* part);
  void ClearData();
  void Refresh();
  /// The part under way waits for the crew ("Workers busy with ...") otherwise than the row
  /// last said.
  bool IsWaitingStale() const;

  eng::Node* ItemGO() const { return itemGO_.Get(); }
  CarPartData* carData() const { return CarData; }
  void OnBtnBuildClick();

 private:
  void RefreshFacilityIcons();

  eng::Weak<eng::Node> itemGO_;
  CarPartData* CarData = nullptr;
  eng::Text* txtTittle = nullptr;
  eng::Image* imgIcon = nullptr;
  eng::Image* imgLockBtnBg = nullptr;
  eng::Node* goNeedPre = nullptr;
  eng::Text* txtNeedPre = nullptr;
  eng::Text* txtComplete = nullptr;
  eng::Node* goNeedFacility = nullptr;
  eng::Image* needIconGO = nullptr;
  eng::Button* btnBuild = nullptr;
  eng::Node* goAdMark = nullptr;
  std::vector<eng::Image*> needFacilityList;
  std::string curBtnColorStr = "#898989";
  const FacilityData* waitingFor_ = nullptr;  // the facility the status line names, if any
};

class CarWindow : public BaseWindowWrapper<CarWindow> {
 public:
  eng::Button* BackButton() override { return btnClose; }
  static constexpr const char* kClosePath = "Root/Airplane/Top/btnClose";
  static constexpr const char* kItemPath = "Root/Scroll View/Viewport/Content/CarItem";
  static constexpr const char* kSchedulePath = "Root/Airplane/Schedule";
  /// The header: the goal line ("Car 1 · 5/8 parts") and one icon per part, finished ones bright,
  /// so the window tells how far the car has come even when one row is left.
  static constexpr const char* kGoalPath = "Root/Airplane/Progress/txtGoal";
  static constexpr const char* kPartIconsPath = "Root/Airplane/Progress/Parts";
  /// Opacity of the icon of a part not yet finished.
  static constexpr float kPendingPartAlpha = 0.3f;

  eng::Button* btnClose = nullptr;
  eng::Node* itemPrefab = nullptr;
  std::unique_ptr<CarPartSchedule> schedule;
  std::vector<std::unique_ptr<CarPartItemView>> itemProxyList;
  eng::Text* txtGoal = nullptr;
  std::vector<eng::Image*> partIcons;

  CarWindow() = default;
  CarWindow(const CarWindow& other) : BaseWindowWrapper<CarWindow>(other) {}

  void InitCtrl() override;
  void OnPreOpen() override { Rebuild(); }
  void InitMsg() override;
  void ClearMsg() override;
  void OnCloseClick();
  /// Keeps the row of the part under way saying whether it waits for the crew.
  void Update() override;

 private:
  /// The header, rows for the car manager's parts in table order, then the queue panel.
  void Rebuild();
  void RefreshProgress();
  void OnScheduleChange(Payload) { Rebuild(); }
  int closeListener_ = 0;
};

}  // namespace cw
