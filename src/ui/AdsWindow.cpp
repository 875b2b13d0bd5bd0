/*
 * Offers the player a reward for watching an advertisement, in one window with a panel per reward
 * type. OpenWindow stores the type and the opener's action, and OnPreOpen shows the matching panel
 * and hides the others. A press on the watch button asks AdManager for an advertisement; its
 * callback pays the panel's reward, runs the opener's action and closes the window. While the
 * window is open, Update keeps the pacing countdown on the button current. Other code reaches all
 * this through the IOffers object that AdsWindowOffers returns.
 */
#include "ui/AdsWindow.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "cars/CarMgr.hpp"
#include "core/Send.hpp"
#include "core/Util.hpp"
#include "economy/FacilityMgr.hpp"
#include "economy/FacilityPointData.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefab/Prefab.hpp"
#include "platform/scene/Node.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/Strings.hpp"
#include "rewards/ADRewardMgr.hpp"
#include "rewards/OfflineMgr.hpp"
#include "rewards/TimeText.hpp"
#include "services/AdManager.hpp"
#include "services/SDKBundle.hpp"
#include "ui/WindowMgr.hpp"
#include "views/common/ViewNodes.hpp"

namespace cw {
namespace {

/// The main screen is two windows: the main window and its top bar.
constexpr std::size_t kMainScreenWindows = 2;

// Holds no state: each call goes to AdsWindow or the window manager.
class Offers final : public IOffers {
 public:
  void OpenOffer(ADRewardType type, std::function<void()> watched) override { AdsWindow::OpenWindow(type, std::move(watched)); }
  // An offer that comes while further windows are open is dropped, not queued.
  void OfferFromScene(ADRewardType type) override {
    // Only over the bare main screen (main window and top bar).
    if (WindowMgr::Instance().openList().size() <= kMainScreenWindows) AdsWindow::OpenWindow(type, nullptr);
  }
  void OfferOfflineEarnings(std::int64_t seconds) override { AdsWindow::OpenOfflineWindow(seconds); }
  std::optional<ADRewardType> OfferOnScreen() const override {
    // Nothing in this module resets curRewardType on closing, so the window manager is asked first
    // whether the window is open.
    if (!WindowMgr::Instance().IsOpen(ClassName<AdsWindow>())) return std::nullopt;
    AdsWindow* win = AdsWindow::Instance();
    if (!win) return std::nullopt;
    return win->curRewardType;
  }
  // Clicks the real button, so a press takes the same path as the player's tap. Returns false when
  // the button is absent, hidden or disabled, as during the pacing countdown; Collect exists only
  // on the offline panel.
  bool PressOfferButton(Button which) override {
    AdsWindow* win = AdsWindow::Instance();
    if (!win || !win->hasOpen) return false;
    for (const auto& panel : win->viewDic()) {
      if (panel->type != win->curRewardType) continue;
      eng::Button* button = which == Button::Watch ? panel->button : panel->btnCollect;
      if (!button || !button->GetNode().activeInHierarchy() || !button->interactable) return false;
      button->Click();
      return true;
    }
    return false;
  }
};

}  // namespace

// --- panel ---------------------------------------------------------------------------------

AdsPanelView::AdsPanelView(AdsWindow& window, eng::Node* node, ADRewardType type_) : go(node), type(type_), window_(window) {
  button = FindViewComponent<eng::Button>(go, kButtonPath);
  if (button) button->AddListener([this] { OnClick(); });
  txtButton_ = FindViewComponent<eng::Text>(go, kButtonTextPath);
  // The original label and its translation key are kept so RefreshPace can restore them after a
  // countdown.
  if (txtButton_) buttonLabel_ = txtButton_->text(), buttonKey_ = txtButton_->key();
  if (type == ADRewardType::Resources || type == ADRewardType::Offline) {
    metalPoint = FacilityMgr::Instance().MetalFacility();
    glassPoint = FacilityMgr::Instance().GlassFacility();
    txtIron = FindViewComponent<eng::Text>(go, kIronTextPath);
    txtGlass = FindViewComponent<eng::Text>(go, kGlassTextPath);
  }
  if (type == ADRewardType::Offline) {
    // Only offline earnings can be taken without watching, so only that panel looks for a collect
    // button.
    btnCollect = FindViewComponent<eng::Button>(go, kCollectPath);
    if (btnCollect) btnCollect->AddListener([this] { OnCollectClick(); });
    txtAway_ = FindViewComponent<eng::Text>(go, kAwayTextPath);
  }
  SetNodeActive(go, false);
}

namespace {
// How long the player was away ({away}), then what is paid for ({paid}) and the cap ({cap}).
constexpr const char* kAwayKey = "offline.away";
}  // namespace

void AdsPanelView::Show(bool show) {
  if (go && go->activeSelf() != show) go->SetActive(show);
  if (!show) return;
  if (type != ADRewardType::Offline && type != ADRewardType::Resources) return;
  // The points exist once the facility manager has started; the window may be built before.
  if (!metalPoint) metalPoint = FacilityMgr::Instance().MetalFacility();
  if (!glassPoint) glassPoint = FacilityMgr::Instance().GlassFacility();
  // The amounts are worked out here and kept for CollectResources, so a capacity change while the
  // panel is up does not alter what is paid. A point that does not exist yet counts as capacity 0.
  const int metalCap = metalPoint ? metalPoint->MaxResCount() : 0;
  const int glassCap = glassPoint ? glassPoint->MaxResCount() : 0;
  if (type == ADRewardType::Offline) {
    // One point's capacity of each kind per five minutes away.
    const float a = static_cast<float>(window_.offlineTime) / 300.0f;
    // 450 s away is a = 1.5, so a capacity of 101 gives 151; the cast drops the fraction.
    rewardIron = static_cast<int>(a * static_cast<float>(metalCap));
    rewardGlass = static_cast<int>(a * static_cast<float>(glassCap));
    // Taking the larger of the two times keeps the time away from reading shorter than the time
    // paid for.
    if (txtAway_)
      txtAway_->SetText(eng::tr(kAwayKey, {{"away", HoursMinutes(std::max(OfflineMgr::Instance().lastAwaySeconds(), window_.offlineTime))},
                                           {"paid", MinutesSeconds(window_.offlineTime)},
                                           {"cap", MinutesSeconds(OfflineMgr::kMaxOffTime)}}));
  } else {
    rewardIron = static_cast<int>(metalMul * static_cast<float>(metalCap));
    rewardGlass = static_cast<int>(glassMul * static_cast<float>(glassCap));
  }
  if (txtIron) txtIron->SetText(std::to_string(rewardIron));
  if (txtGlass) txtGlass->SetText(std::to_string(rewardGlass));
}

// Update calls this every frame while the panel shows, so the text and button change only when the
// whole second does.
void AdsPanelView::RefreshPace() {
  if (!button) return;
  const double left = SDKBundle::RewardedPacingLeft(EnumName(type));
  // Rounded up so that the button stays disabled until the wait is over: 0.2 s left still shows
  // 0:01.
  const int seconds = left > 0.0 ? static_cast<int>(std::ceil(left)) : 0;
  if (seconds == shownPaceSeconds_) return;
  shownPaceSeconds_ = seconds;
  button->interactable = seconds == 0;
  if (!txtButton_) return;
  if (seconds == 0) {
    // A label with a key is restored through the key so that it stays translated; one without gets
    // its literal text back.
    if (!buttonKey_.empty()) txtButton_->SetKey(buttonKey_);
    else txtButton_->SetText(buttonLabel_);
    return;
  }
  char time[32];
  // 75 seconds shows as 1:15.
  std::snprintf(time, sizeof time, "%d:%02d", seconds / 60, seconds % 60);
  Util::SetTr(txtButton_, "ads.ready_in", {{"time", std::string_view(time)}});
}

void AdsPanelView::OnClick() {
  // One watched advertisement pays once, whatever its service reports, and pays the opener's
  // action as it was when the advertisement was asked for.
  // The flag lives in the callback itself (the advertisement service moves it, never copies it).
  // Without an opener's action the callback is two words and is kept inside the std::function.
  if (!window_.action) {
    AdManager::Instance().ShowRewardAD(EnumName(type), [this, paid = false]() mutable {
      // exchange returns the old flag: the first report sees false and pays, and a repeat sees
      // true and returns.
      if (std::exchange(paid, true)) return;
      SuccessAD();
      window_.SuccessAD(type, nullptr);
    });
    return;
  }
  // OpenWindow can replace window_.action while the advertisement plays, so the copy is taken now.
  // The callback also holds a plain pointer to this panel, which must outlive it.
  AdManager::Instance().ShowRewardAD(EnumName(type), [this, paid = false, openerAction = window_.action]() mutable {
    if (std::exchange(paid, true)) return;
    SuccessAD();
    window_.SuccessAD(type, openerAction);
  });
}

// Pays the amounts as shown, without an advertisement, and closes the window.
void AdsPanelView::OnCollectClick() {
  CollectResources(1.0f);
  window_.SuccessAD();
}

// The message goes out even when a point is missing or an amount is zero, so listeners still
// refresh.
void AdsPanelView::CollectResources(float mul) {
  if (metalPoint) metalPoint->AddCount(static_cast<int>(static_cast<float>(rewardIron) * mul));
  if (glassPoint) glassPoint->AddCount(static_cast<int>(static_cast<float>(rewardGlass) * mul));
  Send::SendMsg(SendType::RefreshResourcesCount);
}

void AdsPanelView::SuccessAD() {
  switch (type) {
    case ADRewardType::Resources:
      // Without an info entry only Use() is skipped; the resources are still paid.
      if (ADRewardInfo* info = ADRewardMgr::Instance().GetInfo(type)) info->Use();
      CollectResources(1.0f);
      break;
    case ADRewardType::CompleteBuild: FacilityMgr::Instance().CompleteCurFacility(); break;
    case ADRewardType::CompleteAirPart: CarMgr::Instance().CompleteCurCarPart(); break;
    case ADRewardType::Schedule: break;  // the opener's action queues the build
    // Watching doubles the offline amounts: 150 shown pays 300.
    case ADRewardType::Offline: CollectResources(2.0f); break;
    case ADRewardType::AirpartResources: break;  // never offered, so never paid
    case ADRewardType::Manager:
    case ADRewardType::CarWorker:
      // Use() is the whole payment for these two; with no info entry this step does nothing.
      if (ADRewardInfo* info = ADRewardMgr::Instance().GetInfo(type)) info->Use();
      break;
  }
}

// --- window --------------------------------------------------------------------------------


void AdsWindow::OpenWindow(ADRewardType type, std::function<void()> action) {
  AdsWindow* win = Instance();
  if (!win) {
    eng::log::Error("open window fail window is null AdsWindow");
    return;
  }
  // Set before the window opens, because OnPreOpen picks the panel by curRewardType.
  win->action = std::move(action);
  win->curRewardType = type;
  // The offline panel hides the close button, leaving collecting or watching as the ways to take
  // the earnings.
  if (win->btnClose) SetNodeActive(&win->btnClose->GetNode(), type != ADRewardType::Offline);
  // Already open on another reward (the offline earnings arriving over an offer): switch panels.
  if (win->hasOpen) win->OnPreOpen();
  WindowMgr::Instance().OpenWindow<AdsWindow>();
}

void AdsWindow::OpenOfflineWindow(std::int64_t seconds) {
  // Stored before opening, because Show computes the amounts from it. If there is no window,
  // OpenWindow logs the error.
  if (AdsWindow* win = Instance()) win->offlineTime = seconds;
  OpenWindow(ADRewardType::Offline, nullptr);
}

// An empty optional never equals a type, so a closed window gives false.
bool AdsWindow::IsShowing(ADRewardType type) { return AdsWindowOffers().OfferOnScreen() == type; }

// Used by the collect button: runs the current action and closes without checking the type.
void AdsWindow::SuccessAD() {
  if (action) action();
  WindowMgr::Instance().CloseWindow<AdsWindow>();
}

void AdsWindow::SuccessAD(ADRewardType type, const std::function<void()>& openerAction) {
  if (openerAction) openerAction();
  // Another offer may have taken over the window during the advertisement; it then stays open,
  // though the watched reward has been paid.
  if (hasOpen && curRewardType == type) WindowMgr::Instance().CloseWindow<AdsWindow>();
}

void AdsWindow::InitCtrl() {
  btnClose = FindViewComponent<eng::Button>(&GetNode(), kClosePath);
  for (const auto& [path, type] : kPanels) {
    viewDic_.push_back(std::make_shared<AdsPanelView>(*this, FindViewNode(&GetNode(), path), type));
  }
}

void AdsWindow::OnPreOpen() {
  for (const auto& v : viewDic_) {
    v->Show(v->type == curRewardType);
    // Sets the countdown at once rather than on the next Update.
    if (v->type == curRewardType) v->RefreshPace();
  }
}

void AdsWindow::Update() {
  if (!hasOpen) return;
  for (const auto& v : viewDic_)
    if (v->type == curRewardType) v->RefreshPace();
}

void AdsWindow::InitMsg() {
  if (btnClose) closeListener_ = btnClose->AddListener([this] { CloseWindow(); });
  Send::RegisterMsg(SendType::BuildCarTargetChange, BroadcastCallBack::Of<&AdsWindow::OnBuildTargetChange>(this));
  Send::RegisterMsg(SendType::BuildFacilityTargetChange, BroadcastCallBack::Of<&AdsWindow::OnBuildTargetChange>(this));
}

void AdsWindow::ClearMsg() {
  // A negative closeListener_ means nothing is registered, so clearing twice does not remove a
  // listener twice.
  if (btnClose && closeListener_ >= 0) btnClose->RemoveListener(closeListener_);
  closeListener_ = -1;
  Send::UnregisterMsg(SendType::BuildCarTargetChange, BroadcastCallBack::Of<&AdsWindow::OnBuildTargetChange>(this));
  Send::UnregisterMsg(SendType::BuildFacilityTargetChange, BroadcastCallBack::Of<&AdsWindow::OnBuildTargetChange>(this));
}

void AdsWindow::OnBuildTargetChange(Payload) {
  // The build the boost would finish is done: nothing left to offer.
  if (!FacilityMgr::Instance().IsBuilding() && curRewardType == ADRewardType::CompleteBuild) CloseWindow();
}

IOffers& AdsWindowOffers() {
  // Built on the first call and shared by all callers until the program exits.
  static Offers offers;
  return offers;
}

}  // namespace cw
