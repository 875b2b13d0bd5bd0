#pragma once
// The build menu: one row per facility with its icon, title, description, level and the glass
// and metal its next build costs, and a build button that starts a build, queues one behind the
// running build after a rewarded advertisement, or refuses with "Queue Max". Shows the queue.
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

class FacilityData;

/// One row of the facility list.
class FacilityUIView {
 public:
  // Paths below the row (the row template's contract).
  static constexpr const char* kIconPath = "Icon";
  static constexpr const char* kTitlePath = "title";
  static constexpr const char* kLevelPath = "LV";
  static constexpr const char* kContentPath = "Content";
  static constexpr const char* kBuildPath = "build button";
  static constexpr const char* kMetalPath = "build button/metalCoount";
  static constexpr const char* kGlassPath = "build button/glassCount";
  static constexpr const char* kStatePath = "build button/state";
  static constexpr const char* kUpgradePath = "build button/upgrade";
  static constexpr const char* kLockPath = "build button/Lock";
  static constexpr const char* kNewPath = "NEW";
  static constexpr const char* kFingerPath = "imgFinger";
  /// What a locked facility waits for, shown in place of its description (as the car window's
  /// "Need:" line), and the advertisement mark on a button whose press opens one (queuing
  /// behind the build under way).
  static constexpr const char* kNeedPath = "Need";
  static constexpr const char* kAdMarkPath = "build button/ad";
  /// The need lines: {0} the facility waited for; {0} the level every facility must reach.
  /// String-table keys of what a locked facility waits for ({facility}, {level}).
  static constexpr const char* kNeedFacilityKey = "facility.need_facility";
  static constexpr const char* kNeedLevelKey = "facility.need_level";
  static constexpr const char* kTopLevelKey = "facility.top_level";
  /// Button colours: a facility not built yet, and an upgrade or a queued facility.
  static constexpr const char* kColorBuild = "#14C819";
  static constexpr const char* kColorUpgrade = "#457BFF";

  explicit FacilityUIView(eng::Node& row);
  FacilityUIView(const FacilityUIView&) = delete;
  FacilityUIView& operator=(const FacilityUIView&) = delete;

  /// Binds the facility; the guide finger shows on row `index` 0 only, while the guide is on.
  void SetData(FacilityData* facility, int index);
  void RefreshData();
  void ClearData();
  /// The guide finger on this row.
  void ShowFinger(bool show);

  eng::Node* ItemGO() const { return itemGO_.Get(); }
  FacilityData* facilityData() const { return facilityData_; }
  void OnBtnBuildClick();
  /// What the facility waits for in the player's words; empty when it may build.
  static std::string NeedText(const FacilityData& facility);

 private:
  eng::Weak<eng::Node> itemGO_;
  FacilityData* facilityData_ = nullptr;
  eng::Image* imgIcon = nullptr;
  eng::Text* txtLv = nullptr;
  eng::Text* txtState = nullptr;
  eng::Text* txtTittle = nullptr;
  eng::Text* txtContent = nullptr;
  eng::Text* txtMetalCount = nullptr;
  eng::Text* txtGlassCount = nullptr;
  eng::Button* btnBuild = nullptr;
  eng::Node* goNew = nullptr;
  eng::Node* goLock = nullptr;
  eng::Node* goUpgrade = nullptr;
  eng::Node* imgFinger = nullptr;
  eng::Text* txtNeed = nullptr;
  eng::Node* goAdMark = nullptr;
  std::string curBtnColorStr = kColorBuild;
  std::string btnColorStr = kColorBuild;
};

class FacilityWindow : public BaseWindowWrapper<FacilityWindow> {
 public:
  eng::Button* BackButton() override { return btnClose; }
  static constexpr const char* kClosePath = "Root/Facility/Top/btnClose";
  static constexpr const char* kItemPath = "Root/Scroll View/Viewport/Content/FacilityItem";
  static constexpr const char* kSchedulePath = "Root/Facility/Schedule";

  eng::Button* btnClose = nullptr;
  eng::Node* itemPrefab = nullptr;
  std::unique_ptr<FacilitySchedule> schedule;
  std::vector<std::unique_ptr<FacilityUIView>> itemProxyList;

  FacilityWindow() = default;
  FacilityWindow(const FacilityWindow& other) : BaseWindowWrapper<FacilityWindow>(other) {}

  void InitCtrl() override;
  void OnPreOpen() override;
  void InitMsg() override;
  void ClearMsg() override;

  /// One row per facility in table order (rows are made on demand and reused).
  void RefreshList();
  /// Sorts the rows (buildable first, then unbuilt first, then by BuildIndex), gives each its
  /// place as display order, puts the guide finger (while the guide is on) on the first and
  /// redraws them.
  void Refresh();
  void OnCloseClick();

 private:
  void OnScheduleChange(Payload);
  int closeListener_ = 0;
};

}  // namespace cw
