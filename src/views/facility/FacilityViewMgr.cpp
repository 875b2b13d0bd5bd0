/*
 * Owns the facility views, at most one per facility type, and turns game messages into calls on
 * them. Init builds a view for every facility that is not locked and then registers the handlers;
 * later views are made on demand by CreateView. Update runs the views and decides when name plates
 * must be rewritten or tested against the build overlays. The pointers handed out stay owned by
 * views_.
 */
#include "views/facility/FacilityViewMgr.hpp"

#include "core/ObjectPool.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Node.hpp"
#include "platform/ui/Canvas.hpp"
#include "views/common/BuildUI.hpp"
#include "views/common/SiteScene.hpp"
#include "views/facility/FacilityNormalView.hpp"
#include "views/facility/FacilityPointlView.hpp"
#include "views/facility/FacilityResearchersView.hpp"

namespace cw {
namespace {

// Researchers use the base view as it stands, and the six devices share one class. A type without
// a case gives null, which CreateView logs; a new facility type therefore needs a line here.
std::unique_ptr<FacilityView> MakeView(FacilityType type, eng::Node* go) {
  switch (type) {
    case FacilityType::MetalPoint: return std::make_unique<FacilityMetalPointView>(go);
    case FacilityType::GlassPoint: return std::make_unique<FacilityGlassPointView>(go);
    case FacilityType::Researchers: return std::make_unique<FacilityView>(go);
    case FacilityType::ResearchUnits: return std::make_unique<FacilityResearchersView>(go);
    case FacilityType::MetalPieceDevice:
    case FacilityType::MetalStripDevice:
    case FacilityType::MetalCurvedDevice:
    case FacilityType::Glass3Device:
    case FacilityType::Glass4Device:
    case FacilityType::Paint: return std::make_unique<FacilityNormalView>(go);
  }
  return nullptr;
}

}  // namespace

FacilityViewMgr::FacilityViewMgr() = default;
FacilityViewMgr::~FacilityViewMgr() = default;

void FacilityViewMgr::Init() {
  // The views come first, so handlers that only look views up find them from the first message on.
  InitData();
  InitMsg();
}

void FacilityViewMgr::InitData() {
  // The scene has to be loaded before the loop, because CreateView hides lots in it. Locked
  // facilities get no view, and RefreshLots then sets the look of their lots.
  SiteScene::Instance().Load();
  for (FacilityData* f : FacilityMgr::Instance().FacilityDataList())
    if (f->State() != BuildingState::Lock) CreateView(f);
  RefreshLots();
}

void FacilityViewMgr::RefreshLots() {
  // A lot the player may build on now looks ready; the others keep their padlock.
  for (FacilityData* f : FacilityMgr::Instance().FacilityDataList())
    if (f->State() == BuildingState::Lock) SiteScene::Instance().MarkLot(f->GetIconName(), f->IsCanBuild());
}

// Can be called again at no cost: an existing view is returned as it is, without a second SetData.
// Handlers use this to get a view whether or not the facility had one. Null data or a type that
// MakeView does not know gives null.
FacilityView* FacilityViewMgr::CreateView(FacilityData* facility) {
  if (!facility) return nullptr;
  const FacilityType type = facility->Type();
  if (auto it = views_.find(type); it != views_.end()) return it->second.get();
  eng::Node* go = ObjectPool::Instance().Get(FacilityView::kPoolGroup, facility->GetIconName(), false);
  std::unique_ptr<FacilityView> view = MakeView(type, go);
  if (!view) {
    eng::log::Error("FacilityView is null!");
    return nullptr;
  }
  // Init runs the virtual steps on the finished object and creates the overlay that SetData fills.
  view->Init();
  view->SetData(facility);
  overlaysShown_ = ~0u;  // its plate is laid out with the others on the next frame
  // The view now stands in the lot's place, so the lot is hidden before navigation is refreshed.
  SiteScene::Instance().HideLot(facility->GetIconName());
  SiteScene::Instance().RefreshNavigation();
  // Taken before the move, which leaves view empty.
  FacilityView* raw = view.get();
  views_.emplace(type, std::move(view));
  return raw;
}

FacilityView* FacilityViewMgr::GetFacilityView(FacilityType type) const {
  auto it = views_.find(type);
  return it == views_.end() ? nullptr : it->second.get();
}

// views_ is keyed by type, so finding a build index means going through the views; null when none
// has it.
FacilityView* FacilityViewMgr::GetFacilityViewFormID(int buildIndex) const {
  for (const auto& [type, view] : views_)
    if (view->FacilityData && view->FacilityData->BuildIndex() == buildIndex) return view.get();
  return nullptr;
}

FacilityView* FacilityViewMgr::GetResearchUnitView() const {
  for (const auto& [type, view] : views_)
    if (view->FacilityData && view->FacilityData->Type() == FacilityType::ResearchUnits) return view.get();
  return nullptr;
}

void FacilityViewMgr::Update() {
  for (auto& [type, view] : views_) view->Update();
  // Every overlay counts, the car part's too: a plate under any of them steps aside.
  std::uint32_t shown = 0;
  const auto& overlays = BuildUI::All();
  // Bit i stands for overlay i: overlays 0 and 3 on show give 1 + 8 = 9. The bound of 32 keeps the
  // shift within the width of the mask.
  for (std::size_t i = 0; i < overlays.size() && i < 32; ++i)
    if (overlays[i]->Shown()) shown |= 1u << i;
  // A turned screen writes the plates for their other shape and draws the overlays at another size.
  const bool landscape = eng::Canvas::Landscape();
  if (landscape != tagsLandscape_) {
    tagsLandscape_ = landscape;
    for (auto& [t, view] : views_) {
      view->Tag.Refresh(view->FacilityData);
      if (view->BuildUI) view->BuildUI->Place();
    }
  }
  const float magnification = eng::Canvas::OverlayMagnification();
  // The overlap test compares every plate with every overlay, so it runs only when the set of
  // overlays on show or their drawn size changes. Comparing masks instead of counts also notices
  // one overlay closing as another opens. Panning the camera needs no new test, as the boxes
  // depend on its rotation and not on its position.
  if (shown != overlaysShown_ || magnification != coverMagnification_) {
    overlaysShown_ = shown;
    coverMagnification_ = magnification;
    RefreshTagCover();
  }
}

void FacilityViewMgr::RefreshTagCover() {
  const eng::Camera* camera = eng::Camera::Main();
  if (!camera) return;
  const glm::quat r = camera->GetNode().rotation();
  const glm::vec3 right = r * glm::vec3(-1, 0, 0), up = r * glm::vec3(0, 1, 0);  // as the interface draws billboards
  for (auto& [type, view] : views_) {
    const PlaneBox plate = view->Tag.Box(right, up);
    // One overlapping overlay is enough to cover the plate. A view without a plate has an empty
    // box, which overlaps nothing.
    bool covered = false;
    for (BuildUI* overlay : BuildUI::All())
      if (overlay->Shown() && WorldCanvasBox(*overlay->ItemGO, right, up).Overlaps(plate)) covered = true;
    view->Tag.SetCovered(covered);
  }
}

// The plate text is written on Refresh only, so a new language needs every plate written again.
void FacilityViewMgr::OnLangChange(Payload) {
  for (auto& [type, view] : views_) view->Tag.Refresh(view->FacilityData);
}

// Expects the facility as the first argument of the message. A facility without a view gives null,
// and the handlers then skip it.
FacilityView* FacilityViewMgr::ViewOf(Payload p) const { return GetFacilityView(p[0].AsRef<FacilityData>().Type()); }

void FacilityViewMgr::OnTargetChange(Payload p) {
  // A facility that has just become a target may have no view yet, hence CreateView. An existing
  // view comes back unchanged, so its level parts are refreshed here.
  if (FacilityView* v = CreateView(&p[0].AsRef<FacilityData>())) v->RefreshLevel();
  RefreshLots();
}

void FacilityViewMgr::OnShowBuildUI(Payload p) {
  if (FacilityView* v = CreateView(&p[0].AsRef<FacilityData>())) v->BuildUI->ShowUI();
}

void FacilityViewMgr::OnBuildStart(Payload p) {
  if (FacilityView* v = ViewOf(p)) v->StartBuild();
}

void FacilityViewMgr::OnWaitBuildTime(Payload p) {
  if (FacilityView* v = ViewOf(p)) v->BuildUI->RefreshBuildTime();
}

void FacilityViewMgr::OnBuildOver(Payload p) {
  if (FacilityView* v = ViewOf(p)) v->EndBuild();
  RefreshLots();  // a level gained may open the next lot
}

void FacilityViewMgr::OnCurrencyChange(Payload p) {
  // This message carries a build index instead of the facility, so the view is searched by that
  // number.
  if (FacilityView* v = GetFacilityViewFormID(p[0].AsInt())) {
    v->BuildUI->RefreshCurrency();
    v->PlayCurrencyEffect();
  }
}

void FacilityViewMgr::OnRefreshResources(Payload) {
  // The message does not say which point changed here, so both are recounted, and one without a
  // view is skipped.
  for (FacilityType t : {FacilityType::MetalPoint, FacilityType::GlassPoint})
    if (FacilityView* v = GetFacilityView(t)) v->RefreshCount();
}

// One list serves both InitMsg and ClearMsg, each defining X in its own way, so a handler added
// here is registered and unregistered alike.
#define CW_FACILITY_VIEW_HANDLERS(X)                                  \
  X(BuildFacilityTargetChange, &FacilityViewMgr::OnTargetChange)      \
  X(ShowBuildUI, &FacilityViewMgr::OnShowBuildUI)                     \
  X(FacilityBuildStart, &FacilityViewMgr::OnBuildStart)               \
  X(WaitBuildTimeChange, &FacilityViewMgr::OnWaitBuildTime)           \
  X(FacilityBuildOver, &FacilityViewMgr::OnBuildOver)                 \
  X(FacilityCurrencyChange, &FacilityViewMgr::OnCurrencyChange)       \
  X(RefreshResourcesCount, &FacilityViewMgr::OnRefreshResources)   \
  X(LangChange, &FacilityViewMgr::OnLangChange)

void FacilityViewMgr::InitMsg() {
#define X(code, fn) Send::RegisterMsg(SendType::code, BroadcastCallBack::Of<fn>(this));
  CW_FACILITY_VIEW_HANDLERS(X)
#undef X
}

// Builds each callback from the same function and object as InitMsg did, to name the registration
// it removes.
void FacilityViewMgr::ClearMsg() {
#define X(code, fn) Send::UnregisterMsg(SendType::code, BroadcastCallBack::Of<fn>(this));
  CW_FACILITY_VIEW_HANDLERS(X)
#undef X
}

}  // namespace cw
