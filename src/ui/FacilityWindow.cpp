/*
 * Fills a scrolling list with rows copied from one hidden template and keeps each row in step with
 * the facility it is bound to. Rows hold no game state: they point at a FacilityData and read
 * level, cost and queue state again on each redraw. Opening the window binds the rows first and
 * sorts them after, since binding goes by table index and ignores the earlier display order. From
 * then on a ScheduleChange message re-sorts and redraws the bound rows. A press on a row goes to
 * player::PressFacilityButton, and the result decides whether the window closes, a tip appears or
 * nothing more happens.
 */
#include "ui/FacilityWindow.hpp"

#include "core/ToolMgr.hpp"
#include "core/Util.hpp"
#include "economy/BuildData.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/Button.hpp"
#include "refdata/RefFacilityData.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/Strings.hpp"
#include "player/PlayerOps.hpp"
#include "services/AdManager.hpp"
#include "workers/WorkerMgr.hpp"
#include "ui/MsgTipWindow.hpp"
#include "ui/RowCopies.hpp"

namespace cw {


namespace {
// A currency without a record in the build data counts as a cost of 0, so the row shows "0" and
// not an empty text.
int CostOf(const FacilityData& f, EnumCurrencyType type) {
  const BuildData* record = f.BuildDataDic().Find(type);
  return record ? record->CostCount() : 0;
}

// True for the facility under construction as well as for those waiting; RefreshData tells the two
// apart by State().
bool IsQueued(const FacilityData* f) { return FacilityMgr::Instance().Schedule().Contains(f); }
}  // namespace

// --- a row ------------------------------------------------------------------------------------

FacilityUIView::FacilityUIView(eng::Node& row) : itemGO_(&row) {
  imgIcon = Util::GetChildControl<eng::Image>(&row, kIconPath);
  txtTittle = Util::GetChildControl<eng::Text>(&row, kTitlePath);
  txtLv = Util::GetChildControl<eng::Text>(&row, kLevelPath);
  txtContent = Util::GetChildControl<eng::Text>(&row, kContentPath);
  btnBuild = Util::GetChildControl<eng::Button>(&row, kBuildPath);
  txtMetalCount = Util::GetChildControl<eng::Text>(&row, kMetalPath);
  txtGlassCount = Util::GetChildControl<eng::Text>(&row, kGlassPath);
  txtState = Util::GetChildControl<eng::Text>(&row, kStatePath);
  goUpgrade = row.Find(kUpgradePath);
  goLock = row.Find(kLockPath);
  goNew = row.Find(kNewPath);
  imgFinger = row.Find(kFingerPath);
  txtNeed = Util::GetChildControl<eng::Text>(&row, kNeedPath);
  goAdMark = row.Find(kAdMarkPath);
  if (btnBuild) {
    // Clearing first leaves this row's handler as the button's single listener, so one press gives
    // one operation.
    btnBuild->RemoveAllListeners();
    // The handler captures `this`, so the row must stay at one address. The window holds rows
    // through unique_ptr, so growing or sorting its list moves pointers and not rows.
    btnBuild->AddListener([this] { OnBtnBuildClick(); });
  }
}

// Binding null hides the row. Otherwise the texts that depend on the facility alone are set here,
// the changing ones are left to RefreshData, and the row is shown last, once it is filled.
void FacilityUIView::SetData(FacilityData* facility, int index) {
  facilityData_ = facility;
  if (!facility) {
    ClearData();
    return;
  }
  Util::SetSprite(imgIcon, facility->GetIconName(), "UI", false);
  Util::SetTr(txtTittle, facility->RefData().Tittle);
  Util::SetTr(txtContent, facility->RefData().Content);
  ShowFinger(index == 0 && WorkerMgr::Instance().isOnGuide());
  RefreshData();
  Util::SetExpandActive(ItemGO(), true);
}

// Does nothing on an unbound row, so the window may call it on each row without checking.
void FacilityUIView::RefreshData() {
  const FacilityData* f = facilityData_;
  if (!f) return;
  const int level = f->Level();
  const bool canBuild = f->IsCanBuild();
  Util::SetTr(txtLv, "facility.level", {{"level", level}});
  // A facility at level 0 is not built yet, so its level text is hidden.
  Util::SetExpandActive(txtLv ? &txtLv->GetNode() : nullptr, level > 0);
  const bool queued = IsQueued(f);
  // A facility already under way or waiting in the queue is no longer new.
  Util::SetExpandActive(goNew, level == 0 && canBuild && !queued);
  Util::SetExpandActive(goLock, !canBuild);
  // An empty text means nothing blocks the build. It drives both switches below, so either the
  // need line or the description is visible, not both.
  const std::string need = NeedText(*f);
  if (txtNeed) Util::SetText(txtNeed, "{0}", need);
  Util::SetExpandActive(txtNeed ? &txtNeed->GetNode() : nullptr, !need.empty());
  Util::SetExpandActive(txtContent ? &txtContent->GetNode() : nullptr, need.empty());
  // While another facility collects material, this button buys a queue place with an advertisement.
  Util::SetExpandActive(goAdMark, !queued && FacilityMgr::Instance().IsBuilding());
  Util::SetTr(txtState, level > 0 ? "facility.upgrade" : "facility.build");
  Util::SetText(txtGlassCount, "{0}", CostOf(*f, EnumCurrencyType::Glass));
  Util::SetText(txtMetalCount, "{0}", CostOf(*f, EnumCurrencyType::Metal));
  if (queued) {
    const bool building = f->State() == BuildingState::Building;
    // A facility already in the schedule can't be pressed again; the other branch turns the button
    // back on once it has left.
    if (btnBuild) btnBuild->interactable = false;
    Util::SetExpandActive(goUpgrade, building);
    Util::SetTr(txtState, building ? "status.under_construction" : "status.queuing");
    btnColorStr = kColorUpgrade;
  } else {
    Util::SetExpandActive(goUpgrade, false);
    // The button stays pressable even when the facility is locked, because that press is what
    // brings up the tip with the reason.
    if (btnBuild) btnBuild->interactable = true;
    btnColorStr = level > 0 ? kColorUpgrade : kColorBuild;
  }
  // The image is touched only when the colour changes. Both strings start as kColorBuild, so a new
  // row with an unbuilt facility keeps the colour of the template; changing that constant alone
  // would not recolour such a row.
  if (btnColorStr != curBtnColorStr) {
    curBtnColorStr = btnColorStr;
    if (auto* image = btnBuild ? btnBuild->GetNode().GetComponent<eng::Image>() : nullptr)
      image->SetColor(ToolMgr::Instance().HexToColor(curBtnColorStr));
  }
}

void FacilityUIView::ShowFinger(bool show) { Util::SetExpandActive(imgFinger, show); }

// Keeps the row object for reuse: it drops the facility and hides the node, and a later SetData
// shows it again.
void FacilityUIView::ClearData() {
  facilityData_ = nullptr;
  Util::SetExpandActive(ItemGO(), false);
}

void FacilityUIView::OnBtnBuildClick() {
  FacilityData* f = facilityData_;
  if (!f) return;
  // The operation also ends the first-build guide. A direct start closes the window; a
  // reservation keeps it open.
  const player::Result r = player::PressFacilityButton(f->BuildIndex());
  if (r.outcome == player::Outcome::Done) {
    WindowMgr::Instance().CloseWindow<FacilityWindow>();
    return;
  }
  // A locked facility pressed with nothing under way starts nothing; the tip says why.
  if (r.outcome == player::Outcome::Refused && !FacilityMgr::Instance().IsBuilding())
    if (const std::string need = NeedText(*f); !need.empty()) MsgTipWindow::ShowText(need);
}

// Turns the refusal reason into a translated line. An empty result also covers a facility that
// can't be looked up; the row then shows its description and a press gives no tip.
std::string FacilityUIView::NeedText(const FacilityData& f) {
  using Block = BuildRefusal;
  const FacilityMgr& mgr = FacilityMgr::Instance();
  switch (f.WhyCannotBuild()) {
    case Block::None: return {};
    case Block::MaxLevel: return eng::tr(kTopLevelKey);
    case Block::NeedsResearch:
      if (const FacilityData* research = mgr.GetFacilityData(FacilityType::ResearchUnits))
        return eng::tr(kNeedFacilityKey, {{"facility", eng::tr(research->RefData().Tittle)}});
      return {};
    case Block::OthersBehind: {
      // The level shown is the facility's own less the allowed lead. At level 5, ResearchUnits
      // asks for level 4 and another facility for level 3.
      const int spread = f.RefData().FacilityType == FacilityType::ResearchUnits ? 1 : 2;
      return eng::tr(kNeedLevelKey, {{"level", f.Level() - spread}});
    }
    case Block::NeedsPrevious:
      // The previous facility is the one whose ID is one below this BuildIndex, so a facility with
      // index 4 names the title of ID 3.
      if (const FacilityData* previous = mgr.GetFacilityDataByID(f.BuildIndex() - 1))
        return eng::tr(kNeedFacilityKey, {{"facility", eng::tr(previous->RefData().Tittle)}});
      return {};
    // Not rules of the facility itself (WhyCannotBuild never gives them).
    case Block::UnderWay:
    case Block::Finished:
    case Block::NeedsFacilities:
    case Block::OtherCollecting: return {};
  }
  return {};
}

// --- the window -------------------------------------------------------------------------------

void FacilityWindow::InitCtrl() {
  btnClose = Util::GetChildControl<eng::Button>(&GetNode(), kClosePath);
  itemPrefab = GetNode().Find(kItemPath);
  // The template serves only as the source for CopyRow and must not appear as a row itself.
  Util::SetExpandActive(itemPrefab, false);
  if (eng::Node* panel = GetNode().Find(kSchedulePath)) schedule = std::make_unique<FacilitySchedule>(*panel);
}

void FacilityWindow::OnPreOpen() {
  RefreshList();
  Refresh();
  if (schedule) schedule->RefreshList();
}

void FacilityWindow::InitMsg() {
  // The returned id is kept so that ClearMsg can remove this one listener and leave others on the
  // button alone.
  if (btnClose) closeListener_ = btnClose->AddListener([this] { OnCloseClick(); });
  Send::RegisterMsg(SendType::ScheduleChange, BroadcastCallBack::Of<&FacilityWindow::OnScheduleChange>(this));
}

void FacilityWindow::ClearMsg() {
  if (btnClose) btnClose->RemoveListener(closeListener_);
  // The callback is built from the same method and object as in InitMsg, which is how the
  // registration is matched.
  Send::UnregisterMsg(SendType::ScheduleChange, BroadcastCallBack::Of<&FacilityWindow::OnScheduleChange>(this));
}

void FacilityWindow::RefreshList() {
  // Without a template that has a parent there is nothing to copy from, and the list stays as it
  // is.
  if (!itemPrefab || !itemPrefab->parent()) return;
  const auto& facilities = FacilityMgr::Instance().FacilityDataList();
  for (std::size_t i = 0; i < facilities.size(); ++i) {
    if (i >= itemProxyList.size()) itemProxyList.push_back(std::make_unique<FacilityUIView>(CopyRow(*itemPrefab)));
    itemProxyList[i]->SetData(facilities[i], static_cast<int>(i));
  }
  // Rows beyond the number of facilities are hidden and kept; Refresh sorts them to the end.
  for (std::size_t i = facilities.size(); i < itemProxyList.size(); ++i) itemProxyList[i]->ClearData();
}

void FacilityWindow::Refresh() {
  // For example, take A (index 1, locked, level 0), B (index 2, buildable, level 2) and C (index
  // 3, buildable, level 0). B and C come before A because they can be built, and C comes before B
  // because it is unbuilt, giving C, B, A.
  std::stable_sort(itemProxyList.begin(), itemProxyList.end(), [](const auto& a, const auto& b) {
    const FacilityData* x = a->facilityData();
    const FacilityData* y = b->facilityData();
    // Two unbound rows must compare as equal, and this gives false both ways for them; the lines
    // below can then dereference both pointers.
    if (!x || !y) return x && !y;  // unbound rows last
    if (x->IsCanBuild() != y->IsCanBuild()) return x->IsCanBuild();
    if ((x->Level() == 0) != (y->Level() == 0)) return x->Level() == 0;
    return x->BuildIndex() < y->BuildIndex();
  });
  // The guide points at the row shown first (the first facility a new player can build), not at
  // the first table row, which the sort may have moved out of sight.
  const bool guide = WorkerMgr::Instance().isOnGuide();
  for (std::size_t i = 0; i < itemProxyList.size(); ++i) {
    // Places are given from 0 upwards, so putting a row in its place does not shift those already
    // placed.
    if (eng::Node* row = itemProxyList[i]->ItemGO()) row->SetSiblingIndex(static_cast<int>(i));
    itemProxyList[i]->ShowFinger(i == 0 && guide && itemProxyList[i]->facilityData());
    itemProxyList[i]->RefreshData();
  }
}

void FacilityWindow::OnCloseClick() {
  AdManager::Instance().ShowInterstitialAD();
  CloseWindow();
  // Sent after CloseWindow, so receivers of FreshGuide run once the close has been requested.
  Send::SendMsg(SendType::FreshGuide);
}

void FacilityWindow::OnScheduleChange(Payload) {
  // A schedule change alters the state of facilities and not which ones exist, so sorting and
  // redrawing is enough and no row is bound again.
  Refresh();
  if (schedule) schedule->RefreshList();
}

}  // namespace cw
