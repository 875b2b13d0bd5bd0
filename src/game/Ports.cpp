/*
 * Answers the lower layers' port interfaces with small adapters that forward each call to a window
 * or manager. The adapters hold no state and look up their target at call time, so installing them
 * opens no window and starts no battle.
 */
#include "game/Ports.hpp"

#include <string_view>

#include "core/GamePorts.hpp"
#include "rewards/OfflineMgr.hpp"
#include "rewards/StandInAdView.hpp"
#include "ui/AdsWindow.hpp"
#include "ui/GameOverWindow.hpp"
#include "ui/LoadingWindow.hpp"
#include "ui/MsgTipWindow.hpp"
#include "ui/RateWindow.hpp"
#include "ui/WindowMgr.hpp"
#include "views/car/BattleMgr.hpp"
#include "workers/WorkerMgr.hpp"

namespace cw {
namespace {

class StateScreens final : public IStateScreens {
 public:
  void CloseWindowGroup(int group) override { WindowMgr::Instance().CloseGroupWindow(group); }
  void OpenLoading() override { WindowMgr::Instance().OpenWindow<LoadingWindow>(); }
  // The battle starts last, after both windows were asked to open.
  void OpenMain() override {
    WindowMgr::Instance().OpenWindow(kMainWindowName);
    WindowMgr::Instance().OpenWindow(kTopWindowName);
    BattleMgr::Instance().StartBattle();
  }
};

class Tip final : public IPlayerTip {
 public:
  void ShowTip(std::string_view text) override { MsgTipWindow::ShowTip(text); }
};

class Showcase final : public IShowcase {
 public:
  void OpenShowcase(int model) override { GameOverWindow::Show(model); }
};

class OfflineTracker final : public IOfflineTracker {
 public:
  void StartTracker() override { OfflineMgr::Instance().Init(); }
};

class RatePrompt final : public IRatePrompt {
 public:
  void OpenRatePrompt() override { WindowMgr::Instance().OpenWindow<RateWindow>(); }
};

class ExtraWorker final : public IExtraWorker {
 public:
  // The manager reports whether the worker is hidden while the port asks whether it is present,
  // hence the negation.
  bool IsInScene() const override { return !WorkerMgr::Instance().IsRewardWorkerHide(); }
};

}  // namespace

void InstallGamePorts() {
  // The ports keep plain pointers, so the adapters are static and outlive this call. Repeated
  // world resets hand out the same objects again.
  static StateScreens states;
  static Tip tip;
  static Showcase showcase;
  static OfflineTracker offlineTracker;
  static RatePrompt ratePrompt;
  static ExtraWorker extraWorker;
  GamePorts ports;
  ports.states = &states;
  ports.tip = &tip;
  ports.showcase = &showcase;
  ports.offlineTracker = &offlineTracker;
  ports.ratePrompt = &ratePrompt;
  ports.offers = &AdsWindowOffers();
  ports.adScreen = &StandInAdView::Screen();
  ports.extraWorker = &extraWorker;
  SetGamePorts(ports);
}

}  // namespace cw
