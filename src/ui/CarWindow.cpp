/*
 * Fills the car window from CarMgr's part list: a progress header, a pool of rows matched to parts
 * by index, and the queue panel. InitCtrl finds the controls once; each opening then runs Rebuild
 * before InitMsg subscribes to ScheduleChange, so whatever changed while the window was closed is
 * picked up. Each later ScheduleChange message rebuilds everything, while Update polls for the one
 * state that changes without a message. Rows hold raw pointers to the manager's parts and derive
 * their look from them again on each Refresh; a build press goes to the player operations, not to
 * the part itself.
 */
#include "ui/CarWindow.hpp"

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "core/ToolMgr.hpp"
#include "core/Util.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "platform/ui/Button.hpp"
#include "refdata/RefCarPart.hpp"
#include "refdata/RefFacilityData.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/Strings.hpp"
#include "player/PlayerOps.hpp"
#include "services/AdManager.hpp"
#include "ui/MsgTipWindow.hpp"
#include "ui/RowCopies.hpp"
#include "views/car/CarGoal.hpp"
#include "views/common/BuildUI.hpp"

namespace cw {


namespace {
bool IsQueued(const CarPartData* part) { return CarMgr::Instance().Schedule().Contains(part); }
}  // namespace

// --- a row ------------------------------------------------------------------------------------

CarPartItemView::CarPartItemView(eng::Node& row) : itemGO_(&row) {
  txtTittle = Util::GetChildControl<eng::Text>(&row, kTitlePath);
  imgIcon = Util::GetChildControl<eng::Image>(&row, kIconPath);
  imgLockBtnBg = Util::GetChildControl<eng::Image>(&row, kStatusBgPath);
  goNeedPre = row.Find(kNeedPrePath);
  txtNeedPre = Util::GetChildControl<eng::Text>(&row, kNeedPreTextPath);
  txtComplete = Util::GetChildControl<eng::Text>(&row, kCompletePath);
  goNeedFacility = row.Find(kNeedFacPath);
  needIconGO = Util::GetChildControl<eng::Image>(&row, kFacIconPath);
  btnBuild = Util::GetChildControl<eng::Button>(&row, kBuildPath);
  goAdMark = row.Find(kAdMarkPath);
  // The listener captures this, so a row must keep its address; the window therefore holds rows by
  // unique_ptr and the class cannot be copied.
  if (btnBuild) {
    btnBuild->RemoveAllListeners();
    btnBuild->AddListener([this] { OnBtnBuildClick(); });
  }
  // The icon found here serves only as the template for the copies made in RefreshFacilityIcons,
  // so it stays hidden.
  if (needIconGO) Util::SetExpandActive(&needIconGO->GetNode(), false);
}

void CarPartItemView::SetData(CarPartData* part) {
  CarData = part;
  if (!part) {
    ClearData();
    return;
  }
  Util::SetTr(txtTittle, part->RefData().PartName);
  // The first part has no predecessor to name.
  if (part->RefData().CarPartId > CarPartData::FIRST_PART_ID)
    if (CarPartData* pre = part->GetPrePartData()) Util::SetTr(txtNeedPre, "car.need_part", {{"part", eng::tr(pre->RefData().PartName)}});
  Util::SetSprite(imgIcon, part->GetIconName(), "UI", false);
  Refresh();
  RefreshFacilityIcons();
  // Refresh can hide a row but never shows one, so a row hidden earlier by ClearData or by a
  // finished part comes back here.
  if (part->State() != BuildingState::BuildOver) Util::SetExpandActive(ItemGO(), true);
}

void CarPartItemView::Refresh() {
  CarPartData* part = CarData;
  // Cleared before the early returns, so a finished or locked row remembers no facility.
  waitingFor_ = nullptr;
  if (!part) return;
  if (part->State() == BuildingState::BuildOver) {
    Util::SetExpandActive(ItemGO(), false);
    return;
  }
  // A predecessor still being built is enough, which lets the next part be reserved behind it.
  const bool pre = part->IsPreComplete() || part->IsPreInBuilding();
  const bool fac = part->IsFacReady();
  Util::SetExpandActive(goNeedPre, !pre);
  Util::SetExpandActive(goNeedFacility, !fac);
  eng::Node* build = btnBuild ? &btnBuild->GetNode() : nullptr;
  if (!pre || !fac) {
    Util::SetExpandActive(build, false);
    return;
  }
  const bool done = part->IsAllComplete();
  const bool queued = IsQueued(part);
  const bool building = part->State() == BuildingState::Building;
  Util::SetExpandActive(build, !done && !building && !queued);
  // Behind the part under way, the button buys a queue place with an advertisement.
  Util::SetExpandActive(goAdMark, CarMgr::Instance().IsBuildingCar());
  // The later choice wins: a part both queued and not building says "status.queuing", and a
  // facility the crew must finish first replaces either text.
  const char* status = done ? "status.completed" : "status.under_construction";
  if (queued && !building) status = "status.queuing";
  waitingFor_ = CarMgr::FacilityAheadOf(*part);
  if (waitingFor_) Util::SetTr(txtComplete, BuildUI::kWorkersBusyKey, {{"facility", eng::tr(waitingFor_->RefData().Tittle)}});
  else Util::SetTr(txtComplete, status);
  // The building colour needs both flags; a part that is queued but not yet building keeps the
  // waiting one.
  const std::string color = queued && building ? kColorBuilding : kColorWaiting;
  // The cached string starts as "#898989", equal to neither colour, so the first pass that gets
  // this far always paints the background.
  if (color != curBtnColorStr) {
    curBtnColorStr = color;
    if (imgLockBtnBg) imgLockBtnBg->SetColor(ToolMgr::Instance().HexToColor(color));
  }
}

bool CarPartItemView::IsWaitingStale() const { return CarData && CarMgr::FacilityAheadOf(*CarData) != waitingFor_; }

// Icon copies are pooled: with three materials and then two, the third copy is hidden and kept for
// later. A copy without an Image is stored as null so that indexes still match the materials.
void CarPartItemView::RefreshFacilityIcons() {
  if (!CarData || !needIconGO) return;
  const auto& materials = CarData->RefData().CurrencyType;
  for (std::size_t i = 0; i < materials.size(); ++i) {
    if (i >= needFacilityList.size()) {
      eng::Node& copy = CopyRow(needIconGO->GetNode());
      needFacilityList.push_back(copy.GetComponent<eng::Image>());
    }
    eng::Image* icon = needFacilityList[i];
    if (!icon) continue;
    if (const FacilityData* maker = FacilityMgr::Instance().GetFacilityDataByProduction(materials[i]))
      Util::SetSprite(icon, maker->GetIconName(), "UI", false);
    Util::SetExpandActive(&icon->GetNode(), true);
  }
  for (std::size_t i = materials.size(); i < needFacilityList.size(); ++i)
    if (needFacilityList[i]) Util::SetExpandActive(&needFacilityList[i]->GetNode(), false);
}

void CarPartItemView::ClearData() {
  CarData = nullptr;
  Util::SetExpandActive(ItemGO(), false);
}

void CarPartItemView::OnBtnBuildClick() {
  CarPartData* part = CarData;
  if (!part) return;
  // A direct start (which sends FreshLiftStep) closes the window; a reservation keeps it open.
  if (player::PressCarPartButton(part->RefData().CarPartId).outcome == player::Outcome::Done)
    WindowMgr::Instance().CloseWindow<CarWindow>();
}

// --- the window -------------------------------------------------------------------------------

void CarWindow::InitCtrl() {
  btnClose = Util::GetChildControl<eng::Button>(&GetNode(), kClosePath);
  itemPrefab = GetNode().Find(kItemPath);
  Util::SetExpandActive(itemPrefab, false);
  if (eng::Node* panel = GetNode().Find(kSchedulePath)) schedule = std::make_unique<CarPartSchedule>(*panel);
  txtGoal = Util::GetChildControl<eng::Text>(&GetNode(), kGoalPath);
  partIcons.clear();
  // An icon child without an Image is kept as null, so icon i still stands for part i.
  if (const eng::Node* icons = GetNode().Find(kPartIconsPath))
    for (std::size_t i = 0; i < icons->childCount(); ++i) partIcons.push_back(icons->GetChild(i)->GetComponent<eng::Image>());
}

void CarWindow::RefreshProgress() {
  ShowCarGoal(txtGoal);
  const auto& parts = CarMgr::Instance().CarPartDataList();
  for (std::size_t i = 0; i < partIcons.size(); ++i) {
    eng::Image* icon = partIcons[i];
    if (!icon) continue;
    // The template fixes the number of icons: with ten icons and eight parts the last two are
    // hidden, and parts beyond the last icon get none.
    Util::SetExpandActive(&icon->GetNode(), i < parts.size());
    if (i >= parts.size()) continue;
    Util::SetSprite(icon, parts[i]->GetIconName(), "UI", false);
    const bool done = parts[i]->State() == BuildingState::BuildOver;
    icon->SetColor(glm::vec4(1.0f, 1.0f, 1.0f, done ? 1.0f : kPendingPartAlpha));
  }
}

// Runs on each open and is paired with ClearMsg on each close; the stored listener id lets the
// close button carry just one such listener at a time.
void CarWindow::InitMsg() {
  if (btnClose) closeListener_ = btnClose->AddListener([this] { OnCloseClick(); });
  Send::RegisterMsg(SendType::ScheduleChange, BroadcastCallBack::Of<&CarWindow::OnScheduleChange>(this));
}

void CarWindow::ClearMsg() {
  if (btnClose) btnClose->RemoveListener(closeListener_);
  Send::UnregisterMsg(SendType::ScheduleChange, BroadcastCallBack::Of<&CarWindow::OnScheduleChange>(this));
}

void CarWindow::Rebuild() {
  RefreshProgress();
  if (itemPrefab && itemPrefab->parent()) {
    const auto& parts = CarMgr::Instance().CarPartDataList();
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i >= itemProxyList.size()) itemProxyList.push_back(std::make_unique<CarPartItemView>(CopyRow(*itemPrefab)));
      itemProxyList[i]->SetData(parts[i]);
    }
    // Surplus rows are hidden rather than destroyed, and their null part makes IsWaitingStale
    // false for them.
    for (std::size_t i = parts.size(); i < itemProxyList.size(); ++i) itemProxyList[i]->ClearData();
  }
  if (schedule) schedule->RefreshList();
}

void CarWindow::Update() {
  // The crew's errands change without a message (a facility's last units promised): the row of
  // the part under way follows them.
  for (auto& row : itemProxyList)
    if (row->IsWaitingStale()) row->Refresh();
}

// Only the close button's path asks for the interstitial; the close after a direct start goes
// straight to WindowMgr.
void CarWindow::OnCloseClick() {
  AdManager::Instance().ShowInterstitialAD();
  CloseWindow();
}

}  // namespace cw
