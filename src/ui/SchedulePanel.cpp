/*
 * Mirrors the facility and car-part queues onto fixed rows of slots. BuildSlots wraps each child
 * of the layout through the virtual AddChild; RefreshList then pairs slot i with queue entry i,
 * and SetData draws that entry's icon or hides the slot. Nothing here watches the queues, so
 * callers must refresh after a change.
 */
#include "ui/SchedulePanel.hpp"

#include <string>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "core/Util.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "platform/ui/Graphic.hpp"

namespace cw {

ScheduleView::ScheduleView(eng::Node& slot) : go(&slot) {
  bg_ = slot.Find(kStandbyPath);
  imgBG = bg_ ? bg_->GetComponent<eng::Image>() : nullptr;
  iconNode_ = slot.Find(kIconPath);
  imgIcon = iconNode_ ? iconNode_->GetComponent<eng::Image>() : nullptr;
}

void ScheduleView::Show(bool show) {
  // The background's active flag stands for the whole slot; without a background the icon is left
  // alone too.
  if (!bg_ || bg_->activeSelf() == show) return;
  bg_->SetActive(show);
  Util::SetExpandActive(iconNode_, show);
}

void ScheduleView::SetIcon(const std::string& iconName) { Util::SetSprite(imgIcon, iconName, "UI", false); }

void SchedulePanel::BuildSlots() {
  eng::Node* panel = ItemGO.Get();
  eng::Node* layout = panel ? panel->Find(kLayoutPath) : nullptr;
  if (!layout) return;
  // AddChild is virtual, so this must run from a derived constructor; during the base constructor
  // the empty base version would be called.
  for (std::size_t i = 0; i < layout->childCount(); ++i) AddChild(*layout->GetChild(i));
}

void SchedulePanel::RefreshList() {
  for (auto& v : viewList) v->Refresh();
}

void FacilityScheduleView::SetData(FacilityData* data) {
  curData = data;
  if (data) SetIcon(data->GetIconName());
  Show(data != nullptr);
  Refresh();
}

void CarPartScheduleView::SetData(CarPartData* data) {
  curData = data;
  if (data) SetIcon(data->GetIconName());
  Show(data != nullptr);
  Refresh();
}

void FacilitySchedule::AddChild(eng::Node& child) { viewList.push_back(std::make_unique<FacilityScheduleView>(child)); }

void FacilitySchedule::RefreshList() {
  const auto& queue = FacilityMgr::Instance().ScheduleList();
  // With three slots and two entries, the third slot gets null and hides. The cast holds because
  // AddChild stores only this view type.
  for (std::size_t i = 0; i < viewList.size(); ++i)
    static_cast<FacilityScheduleView&>(*viewList[i]).SetData(i < queue.size() ? queue[i] : nullptr);
}

void CarPartSchedule::AddChild(eng::Node& child) { viewList.push_back(std::make_unique<CarPartScheduleView>(child)); }

void CarPartSchedule::RefreshList() {
  const auto& queue = CarMgr::Instance().ScheduleList();
  for (std::size_t i = 0; i < viewList.size(); ++i)
    static_cast<CarPartScheduleView&>(*viewList[i]).SetData(i < queue.size() ? queue[i] : nullptr);
}

}  // namespace cw
