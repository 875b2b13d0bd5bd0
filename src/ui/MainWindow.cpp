/*
 * Binds the main screen's controls in InitCtrl, then keeps them in step with the facility, car,
 * worker and battle managers. Messages trigger the dearer refreshes of badges, pulses and the car
 * button, while Update only re-evaluates what a covering window must hide. The reward proxies
 * follow the window's opening and closing, and clicks just open other windows.
 */
#include "ui/MainWindow.hpp"

#include "cars/CarMgr.hpp"
#include "core/Util.hpp"
#include "economy/FacilityMgr.hpp"
#include "platform/log/Log.hpp"
#include "ui/CarWindow.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Graphic.hpp"
#include "ui/FacilityWindow.hpp"
#include "ui/RewardTimePanelProxy.hpp"
#include "ui/SettingsWindow.hpp"
#include "views/car/BattleMgr.hpp"
#include "workers/WorkerMgr.hpp"

namespace cw {

// Constructor and destructor are defined here because the header only forward-declares the two
// proxies, and unique_ptr needs the complete type to delete them.
MainWindow::MainWindow() = default;
// Copies the base only. Members keep their header defaults, so a copy never points at the
// template's nodes; a new member that must survive copying has to be added here.
MainWindow::MainWindow(const MainWindow& other) : BaseWindowWrapper<MainWindow>(other) {}
MainWindow::~MainWindow() = default;

void MainWindow::InitCtrl() {
  eng::Node& root = GetNode();
  // Built in place because MainBtnView's click listener captures its own address; a view moved
  // after construction would leave the listener pointing at the old one.
  if (eng::Node* n = root.Find(kBtnFacPath)) btnFac.emplace(*n, [this] { OnBtnFacClick(); });
  if (eng::Node* n = root.Find(kBtnCarPath)) btnCar.emplace(*n, [this] { OnBtnCarClick(); });
  if (eng::Node* n = root.Find(kRewardTimePath)) rewardTimeProxy = MakeRewardTimePanel(*n);
  if (eng::Node* n = root.Find(kFlyRewardPath)) flyRewardProxy = MakeFlyReward(*n);
  imgFinger = root.Find(kFingerPath);
  btnSettings = Util::GetChildControl<eng::Button>(&root, kBtnSettingsPath);
  rewardPanel = root.Find(kRewardTimePath);
  flyReward = root.Find(kFlyRewardPath);
  goal = root.Find(kGoalPath);
  // BattleMgr receives the bar and the text, while this window only switches their parent node on
  // and off in FreshGuide.
  BattleMgr::Instance().SetSideGoal(Util::GetChildControl<eng::Image>(&root, kGoalFillPath),
                                    Util::GetChildControl<eng::Text>(&root, kGoalTextPath));
}

void MainWindow::OnPreOpen() {
  if (rewardTimeProxy) {
    rewardTimeProxy->Refresh();
    // Paired with ClearMsg in OnClose rather than with this window's own InitMsg and ClearMsg.
    rewardTimeProxy->InitMsg();
  }
  if (flyRewardProxy) flyRewardProxy->SetData();
  Refresh();
  RefreshBtn();
}

void MainWindow::OnClose() {
  BaseWindow::OnClose();
  if (rewardTimeProxy) rewardTimeProxy->ClearMsg();
  if (flyRewardProxy) flyRewardProxy->ClearData();
}

void MainWindow::InitMsg() {
  Send::RegisterMsg(SendType::ADRewardShow, BroadcastCallBack::Of<&MainWindow::OnADRewardShow>(this));
  Send::RegisterMsg(SendType::BuildCarTargetChange, BroadcastCallBack::Of<&MainWindow::OnRefresh>(this));
  Send::RegisterMsg(SendType::FacilityBuildOver, BroadcastCallBack::Of<&MainWindow::OnRefreshBtn>(this));
  Send::RegisterMsg(SendType::BuildFacilityTargetChange, BroadcastCallBack::Of<&MainWindow::OnRefresh>(this));
  Send::RegisterMsg(SendType::FreshGuide, BroadcastCallBack::Of<&MainWindow::OnFreshGuide>(this));
  if (btnSettings) settingsListener_ = btnSettings->AddListener([this] { OnBtnSettingsClick(); });
}

// Mirrors InitMsg entry for entry: a message added there needs its counterpart here, or its
// callback would outlive the registration period.
void MainWindow::ClearMsg() {
  Send::UnregisterMsg(SendType::ADRewardShow, BroadcastCallBack::Of<&MainWindow::OnADRewardShow>(this));
  Send::UnregisterMsg(SendType::BuildCarTargetChange, BroadcastCallBack::Of<&MainWindow::OnRefresh>(this));
  Send::UnregisterMsg(SendType::FacilityBuildOver, BroadcastCallBack::Of<&MainWindow::OnRefreshBtn>(this));
  Send::UnregisterMsg(SendType::BuildFacilityTargetChange, BroadcastCallBack::Of<&MainWindow::OnRefresh>(this));
  Send::UnregisterMsg(SendType::FreshGuide, BroadcastCallBack::Of<&MainWindow::OnFreshGuide>(this));
  if (btnSettings) btnSettings->RemoveListener(settingsListener_);
}

void MainWindow::Update() {
  if (rewardTimeProxy) rewardTimeProxy->Update();
  // Any window may open over the main screen (the showcase and the ads window are opened by other
  // modules), so the finger follows the layers each frame rather than each opener's message.
  FreshGuide();
}

void MainWindow::Refresh() {
  const bool facilities = FacilityMgr::Instance().HasCanBuild();
  if (btnFac) {
    btnFac->ShowNew(facilities);
    // During the guide the badge may show but the pulse stays off, as the finger already marks
    // this button. ShowAnim restarts the pulse from time 0 on each call, so Refresh must not run
    // every frame.
    btnFac->ShowAnim(WorkerMgr::Instance().isOnGuide() ? false : facilities);
  }
  const bool car = CarMgr::Instance().HasCanBuild();
  if (btnCar) {
    btnCar->ShowNew(car);
    btnCar->ShowAnim(car);
  }
  FreshGuide();
}

void MainWindow::RefreshBtn() {
  if (btnCar) Util::SetExpandActive(btnCar->ItemGO(), FacilityMgr::Instance().IsCanBuildCar());
}

void MainWindow::FreshGuide() {
  // One test drives all four nodes. With the guide on and a window covering the screen, finger,
  // reward panel, flying package and goal are all hidden; once uncovered, the finger still needs
  // the guide and the goal still needs goalInSite() to be false.
  const bool covered = WindowMgr::Instance().IsCovered(windowInfo().windowType);
  Util::SetExpandActive(imgFinger, WorkerMgr::Instance().isOnGuide() && !covered);
  Util::SetExpandActive(rewardPanel, !covered);
  // The flying package too: over the showcase it would stand on the finished car's backdrop.
  Util::SetExpandActive(flyReward, !covered);
  Util::SetExpandActive(goal, !covered && !BattleMgr::Instance().goalInSite());
}

void MainWindow::OnBtnFacClick() {
  WindowMgr::Instance().OpenWindow<FacilityWindow>();
  // Lasts only until the next FreshGuide, which decides again from the guide flag and the covering
  // windows.
  Util::SetExpandActive(imgFinger, false);
}

void MainWindow::OnBtnCarClick() { WindowMgr::Instance().OpenWindow<CarWindow>(); }
void MainWindow::OnBtnSettingsClick() { WindowMgr::Instance().OpenWindow<SettingsWindow>(); }

void MainWindow::OnADRewardShow(Payload objs) {
  // Whatever the offer flag says, the reward's button is told to show.
  if (objs.empty()) {
    eng::log::Warning("ADRewardShow without a reward type");
    return;
  }
  // Passes on the first argument alone, the reward type; any further ones are dropped.
  Send::SendMsg(SendType::ADRewardShowBtn, {objs[0]});
}

}  // namespace cw
