#pragma once
// The build-queue widgets of the facility and car windows: a row of slots under the panel's
// "Layout", one per queue place, each showing the icon of the queued facility or car part on its
// "standby" background. A queue longer than the slots shows its first entries.
#include <memory>
#include <vector>

#include "platform/scene/Object.hpp"

namespace eng {
class Image;
class Node;
}  // namespace eng

namespace cw {

class CarPartData;
class FacilityData;

class ScheduleView {
 public:
  static constexpr const char* kStandbyPath = "standby";
  static constexpr const char* kIconPath = "imgIcon";

  explicit ScheduleView(eng::Node& slot);
  virtual ~ScheduleView() = default;
  ScheduleView(const ScheduleView&) = delete;
  ScheduleView& operator=(const ScheduleView&) = delete;

  virtual void Refresh() {}
  /// Shows or hides the background and the icon together, when the background's state differs.
  void Show(bool show);

 protected:
  /// Icon := the sprite `iconName` of the "UI" atlas.
  void SetIcon(const std::string& iconName);

  eng::Weak<eng::Node> go;
  eng::Node* bg_ = nullptr;
  eng::Image* imgBG = nullptr;
  eng::Node* iconNode_ = nullptr;
  eng::Image* imgIcon = nullptr;
};

class SchedulePanel {
 public:
  static constexpr const char* kLayoutPath = "Layout";

  virtual ~SchedulePanel() = default;
  SchedulePanel(const SchedulePanel&) = delete;
  SchedulePanel& operator=(const SchedulePanel&) = delete;

  virtual void AddChild(eng::Node& /*child*/) {}
  /// Base: Refresh() on every slot; the derived panels bind their manager's queue.
  virtual void RefreshList();
  std::size_t slotCount() const { return viewList.size(); }

 protected:
  explicit SchedulePanel(eng::Node& panel) : ItemGO(&panel) {}
  /// Wraps every child of "Layout", in order (derived constructors call it).
  void BuildSlots();

  eng::Weak<eng::Node> ItemGO;
  std::vector<std::unique_ptr<ScheduleView>> viewList;
};

class FacilityScheduleView final : public ScheduleView {
 public:
  using ScheduleView::ScheduleView;
  void SetData(FacilityData* data);
  FacilityData* curData = nullptr;
};

class CarPartScheduleView final : public ScheduleView {
 public:
  using ScheduleView::ScheduleView;
  void SetData(CarPartData* data);
  CarPartData* curData = nullptr;
};

/// The facility build queue (FacilityMgr::ScheduleList).
class FacilitySchedule final : public SchedulePanel {
 public:
  explicit FacilitySchedule(eng::Node& panel) : SchedulePanel(panel) { BuildSlots(); }
  void AddChild(eng::Node& child) override;
  void RefreshList() override;
};

/// The car-part build queue (CarMgr::ScheduleList).
class CarPartSchedule final : public SchedulePanel {
 public:
  explicit CarPartSchedule(eng::Node& panel) : SchedulePanel(panel) { BuildSlots(); }
  void AddChild(eng::Node& child) override;
  void RefreshList() override;
};

}  // namespace cw
