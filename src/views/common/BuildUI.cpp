/*
 * Keeps one overlay in step with the build site it is bound to. SetData stores the site and its
 * buildable, then either shows the materials mode or hides everything; the refresh, timer and
 * click methods read those two pointers and return early while unbound. Both modes share one root
 * node, and schedulePlaced_ remembers which mode was placed last, so Place can be called again at
 * any time. Fill changes either jump, when a mode is opened, or ease through a tween, when
 * progress is refreshed.
 */
#include "views/common/BuildUI.hpp"

#include <algorithm>

#include "core/GamePorts.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/Canvas.hpp"

#include "economy/FacilityData.hpp"
#include "economy/IBuildData.hpp"
#include "refdata/RefFacilityData.hpp"
#include "platform/scene/Node.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/Strings.hpp"
#include "views/common/IBuild.hpp"
#include "views/common/ViewNodes.hpp"

namespace cw {
namespace {

eng::Tween TweenFill(eng::Image* image, float to) {
  return eng::Tweens::Float(eng::Weak<eng::Image>(image), image->fillAmount(), to, BuildUI::kFillSeconds,
                            [](eng::Image& i, float v) { i.SetFillAmount(v); });
}

eng::Node* ButtonNode(eng::Button* b) { return b ? b->NodePtr() : nullptr; }

// Holds raw pointers, not owners: the constructor appends and the destructor removes, so an entry
// lasts exactly as long as its overlay.
std::vector<BuildUI*>& Registry() {
  static std::vector<BuildUI*> all;
  return all;
}

}  // namespace

BuildUI::BuildUI(eng::Node* itemGO) : ItemGO(itemGO), Trans(itemGO) {
  contentGO = FindViewNode(ItemGO, kContentPath);
  imgFill = FindViewComponent<eng::Image>(ItemGO, kFillPath);
  itemPrefab = FindViewNode(ItemGO, kRowPath);
  btnBoost = FindViewComponent<eng::Button>(ItemGO, kBoostPath);
  scheduleGO = FindViewNode(ItemGO, kSchedulePath);
  imgBuildFill = FindViewComponent<eng::Image>(ItemGO, kScheduleFillPath);
  waitingGO = FindViewNode(ItemGO, kWaitingPath);
  // The fill's parent is the whole bar, so hiding it takes the background and the fill away
  // together.
  barGO = imgFill ? imgFill->GetNode().parent() : nullptr;
  txtWaiting = FindViewComponent<eng::Text>(ItemGO, kWaitingTextPath);
  SetNodeActive(waitingGO, false);
  boostRef = btnBoost;
  if (btnBoost) btnBoost->AddListener([this] { OnBtnBoostClick(); });
  SetNodeActive(itemPrefab, false);
  waitingText_.reserve(96);
  Registry().push_back(this);
}

const std::vector<BuildUI*>& BuildUI::All() { return Registry(); }

bool BuildUI::Shown() const { return ItemGO && ItemGO->activeInHierarchy(); }

BuildUI::~BuildUI() {
  auto& all = Registry();
  // Erasing by shifting keeps the remaining overlays in creation order, which All() promises.
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  // The pending routine and the button's listener both use this object, so both are cut off before
  // it goes away.
  StopBoostRoutine();
  if (eng::Button* b = boostRef.Get()) b->RemoveAllListeners();
}

void BuildUI::SetData(IBuild* site) {
  BuildView = site;
  BuildData = site ? site->BuildData : nullptr;
  if (BuildData && BuildData->State() == BuildingState::Building) ShowUI();
  else HideUI();
}

void BuildUI::ClearData() {
  BuildView = nullptr;
  BuildData = nullptr;
  // Brings the bar back, so the next build shown by this overlay does not start with the previous
  // one's waiting line.
  ShowWaitingFor(nullptr);
  StopBoostRoutine();
  SetNodeActive(ItemGO, false);
}

void BuildUI::ShowUI() {
  if (!BuildData || BuildData->State() != BuildingState::Building) return;
  RebuildRows();
  // A tween still running would overwrite the value set on the next line with its own older
  // target.
  fillTW.Kill();
  if (imgFill) imgFill->SetFillAmount(BuildData->GetProgress());
  SetNodeActive(contentGO, true);
  SetNodeActive(scheduleGO, false);
  // Must be set before Place, which picks the site position from it.
  schedulePlaced_ = false;
  Place();
  SetNodeActive(ItemGO, true);
  // Showing again before the next frame replaces the pending routine, so at most one is waiting to
  // reveal the button.
  StopBoostRoutine();
  boostRoutine = CoDelegator::Coroutine(ShowBoostNextFrame());
}

Routine BuildUI::ShowBoostNextFrame() {
  co_await NextFrame();
  // The handle is dropped once the wait is over, so a later StopBoostRoutine does not try to stop
  // a routine that has already run.
  boostRoutine = {};
  SetNodeActive(ButtonNode(btnBoost), true);
}

void BuildUI::StopBoostRoutine() {
  if (boostRoutine) CoDelegator::StopCoroutineEx(boostRoutine);
  boostRoutine = {};
}

void BuildUI::HideUI() {
  StopBoostRoutine();
  SetNodeActive(ButtonNode(btnBoost), false);
  SetNodeActive(ItemGO, false);
}

void BuildUI::ShowBuildUI() {
  if (!BuildData) return;
  buildFillTW.Kill();
  if (imgBuildFill) imgBuildFill->SetFillAmount(BuildData->GetBuildProgress());
  SetNodeActive(contentGO, false);
  SetNodeActive(scheduleGO, true);
  schedulePlaced_ = true;
  Place();
}

void BuildUI::Place() {
  if (!Trans || !BuildView) return;
  glm::vec3 at = schedulePlaced_ ? BuildView->GetSchedulePos() : BuildView->GetBuildUIPos();
  const eng::Camera* camera = eng::Camera::Main();
  if (camera && leansSideways && eng::Canvas::Landscape()) {
    // Sideways the overlay is drawn larger than the site it stands on: leaning toward the middle
    // keeps the outer columns' overlays off the screen's side columns and what stands beside them.
    const glm::vec3 right = camera->GetNode().rotation() * glm::vec3(-1, 0, 0);  // as billboards are drawn
    // Removes 35% of the sideways distance from the camera: a site 4 units to one side is drawn
    // 1.4 units closer, at 2.6. The axis enters the product twice, so its sign makes no
    // difference, and height and depth along the view stay as they were.
    at -= right * (glm::dot(at - camera->GetNode().position(), right) * kLandscapeLean);
  }
  Trans->SetPosition(at);
}

void BuildUI::RefreshCurrency() {
  if (!BuildData) return;
  if (imgFill) fillTW = TweenFill(imgFill, BuildData->GetProgress());
  for (ResItem& row : itemProxyList) row.Refresh();
}

void BuildUI::RefreshBuildTime() {
  if (!BuildData || !imgBuildFill) return;
  buildFillTW = TweenFill(imgBuildFill, BuildData->GetBuildProgress()).SetEase(eng::Ease::Linear);
}

void BuildUI::OnBtnBoostClick() {
  if (!BuildData) return;
  IOffers* offers = Ports().offers;
  if (!offers) {
    eng::log::Error("BuildUI boost: no ads window");
    return;
  }
  offers->OpenOffer(BuildData->GetTaskType() == WorkerTaskType::BuildCar ? ADRewardType::CompleteAirPart : ADRewardType::CompleteBuild, {});
}

void BuildUI::ShowWaitingFor(const FacilityData* aheadOf) {
  // Compares the facility pointer only, so repeated calls with the same facility cost nothing and
  // the text is not formatted again.
  if (aheadOf == waitingFor_) return;
  waitingFor_ = aheadOf;
  if (aheadOf && txtWaiting) {
    eng::TrInto(waitingText_, kWorkersBusyKey, {{"facility", eng::tr(aheadOf->RefData().Tittle)}});
    txtWaiting->SetText(waitingText_);
  }
  SetNodeActive(waitingGO, aheadOf != nullptr);
  // The bar gives way only when there is a waiting node to take its place; a template without one
  // keeps its bar.
  if (waitingGO) SetNodeActive(barGO, aheadOf == nullptr);
}

// Row i shows material i. Rows are cloned on demand and kept: with three rows made and two
// materials, rows 0 and 1 are bound again and row 2 is hidden; a later build with four materials
// reuses all three and clones one more.
void BuildUI::RebuildRows() {
  const std::vector<EnumCurrencyType>& types = BuildData->BuildCurrencyTypeList();
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (i == itemProxyList.size()) {
      // Leaving here skips no clean-up, because there are fewer rows than materials at this point
      // and so no surplus row to hide.
      if (!itemPrefab || !itemPrefab->parent()) return;
      eng::Node& copy = itemPrefab->parent()->AddChild(itemPrefab->CloneTree());
      itemProxyList.emplace_back(&copy);
    }
    // Taken after the append above, since growing the vector may move its rows and invalidate
    // earlier references.
    ResItem& row = itemProxyList[i];
    if (row.Trans) row.Trans->SetSiblingIndex(static_cast<int>(i));
    row.SetData(BuildData, types[i]);
  }
  for (std::size_t i = types.size(); i < itemProxyList.size(); ++i) itemProxyList[i].ClearData();
}

}  // namespace cw
