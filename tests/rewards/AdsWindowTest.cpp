/*
 * Drives the advertisement window inside a running game world: offers are opened, then watched or
 * closed, and the tests check what is paid, which timer state follows and when the window goes
 * away. Time moves through Run and the fixture's clock, so an advertisement ends only after enough
 * play time has been run since the tap. Offline earnings mostly come in another way: a stored
 * leave time or a pause makes OfflineMgr open the window, which then has no close button. Payments
 * are checked against the stock read before them.
 */
#include <gtest/gtest.h>

#include "core/Send.hpp"
#include "platform/scene/Node.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Graphic.hpp"
#include "rewards/OfflineMgr.hpp"
#include "rewards/RewardWorld.hpp"
#include "rewards/StandInAdView.hpp"
#include "services/AdManager.hpp"
#include "ui/MsgTipWindow.hpp"

namespace cw {
namespace {

using cwtest::RewardBus;
using T = ADRewardType;

class AdsWindowTest : public cwtest::RewardWorldTest {
 protected:
  // A panel without the text gives a readable mismatch instead of a null dereference.
  static std::string Shown(const eng::Text* t) { return t ? t->text() : "<no text>"; }
  static void Watch(T type) { Panel(type).button->Click(); }
  /// A game that was left `away` seconds before this start.
  void StartAfter(std::int64_t away) {
    // The stored second has to be in place before Init, which reads it to work out the time away.
    LocalSave::SetString("OfflineDate", std::to_string(static_cast<std::int64_t>(clock.now) - away));
    OfflineMgr::Instance().Init();
  }
};

TEST_F(AdsWindowTest, OfflineEarningsAreOfferedCollectedOnceOrDoubledByTheAdvertisement) {
  struct Case {
    std::int64_t away;
    bool window;
    int metal, glass;  // on offer (points of capacity 24 and 12)
  };
  // Each point earns one capacity per 300 s, rounded down: 60 s gives 24 * 60 / 300 = 4.8, so 4,
  // and 12 * 60 / 300 = 2.4, so 2. 59 s is under the one-minute minimum and opens nothing, while
  // three hours count as 1800 s, six capacities.
  const Case cases[] = {
      {59, false, 0, 0}, {60, true, 4, 2}, {61, true, 4, 2}, {1800, true, 144, 72}, {3 * 3600, true, 144, 72},
  };
  for (const bool watch : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.away) + " s away, " + (watch ? "advertisement" : "collect"));
      Restart(0);
      ASSERT_EQ(Metal().MaxResCount(), 24);
      ASSERT_EQ(Glass().MaxResCount(), 12);
      const int metal0 = Metal().ResCount(), glass0 = Glass().ResCount();
      StartAfter(c.away);
      ASSERT_EQ(WindowOpen(), c.window);
      if (!c.window) continue;
      AdsPanelView& offline = Panel(T::Offline);
      EXPECT_TRUE(offline.go->activeSelf());
      EXPECT_EQ(Shown(offline.txtIron), std::to_string(c.metal));
      EXPECT_EQ(Shown(offline.txtGlass), std::to_string(c.glass));
      EXPECT_FALSE(Window().btnClose->GetNode().activeSelf());  // no way out but the two buttons
      const int mul = watch ? 2 : 1;
      if (watch) {
        Watch(T::Offline);
        Run(1.5);
        EXPECT_TRUE(WindowOpen());  // still playing
        // Together with the 1.5 s above this passes the two seconds an advertisement lasts, so the
        // doubled amount is paid and the window closes.
        Run(1.0);
      } else {
        offline.btnCollect->Click();
      }
      EXPECT_FALSE(WindowOpen());
      EXPECT_EQ(Metal().ResCount(), metal0 + mul * c.metal);
      EXPECT_EQ(Glass().ResCount(), glass0 + mul * c.glass);
      // Paid into the save at once: a kill now keeps it, and the next start offers nothing.
      Restart(5);
      OfflineMgr::Instance().Init();
      EXPECT_FALSE(WindowOpen());
      EXPECT_EQ(Metal().ResCount(), metal0 + mul * c.metal);
      EXPECT_EQ(Glass().ResCount(), glass0 + mul * c.glass);
    }
  }
}

TEST_F(AdsWindowTest, WatchedAdvertisementGrantsItsRewardOnce) {
  struct Case {
    T type;
    ADRewardState after;  // the timer right after the grant
    int metal, glass;     // added to the points
  };
  // Resources adds two capacities to the points, 2 * 24 and 2 * 12; Manager and CarWorker leave
  // the stock as it was and only start their timers.
  const Case cases[] = {
      {T::Manager, ADRewardState::InUse, 0, 0},
      {T::CarWorker, ADRewardState::InUse, 0, 0},
      {T::Resources, ADRewardState::InUse, 48, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(EnumName(c.type)));
    Restart(0);
    // Offers appear after one minute; with less time the state would still be Ready and the
    // assertion below would stop the test.
    Run(60.0);
    ADRewardInfo& info = *ADRewardMgr::Instance().GetInfo(c.type);
    ASSERT_EQ(info.state, ADRewardState::Show);
    const int metal0 = Metal().ResCount(), glass0 = Glass().ResCount();
    AdsWindow::OpenWindow(c.type, nullptr);
    ASSERT_TRUE(WindowOpen());
    EXPECT_TRUE(Window().btnClose->GetNode().activeSelf());
    int shownPanels = 0;
    for (const auto& p : Window().viewDic()) shownPanels += p->go->activeSelf();
    EXPECT_EQ(shownPanels, 1);
    if (c.type == T::Resources) {
      EXPECT_EQ(Shown(Panel(c.type).txtIron), "48");
      EXPECT_EQ(Shown(Panel(c.type).txtGlass), "24");
    }
    Watch(c.type);
    Watch(c.type);  // a second tap while the advertisement plays pays nothing more
    Run(1.9);
    EXPECT_EQ(info.state, ADRewardState::Show);
    // At 1.9 s the advertisement was just short of its end; 2.3 s in all is past it.
    Run(0.4);
    EXPECT_EQ(info.state, c.after);
    EXPECT_FALSE(WindowOpen());
    EXPECT_EQ(Metal().ResCount(), metal0 + c.metal);
    EXPECT_EQ(Glass().ResCount(), glass0 + c.glass);
    // Long enough for a second advertisement to play through if the extra tap had queued one, so a
    // double payment would show up here.
    Run(3.0);
    EXPECT_EQ(Metal().ResCount(), metal0 + c.metal);
  }
}

TEST_F(AdsWindowTest, OfflineEarningsArrivingOverAnOpenOfferTakeTheWindow) {
  Run(60.0);
  // OnPause is ignored until Init has run, so the tracker must be started for the pause below to
  // count.
  OfflineMgr::Instance().Init();
  AdsWindow::OpenWindow(T::Manager, nullptr);
  OfflineMgr::Instance().OnPause(true);
  clock.now += 600;
  OfflineMgr::Instance().OnPause(false);
  ASSERT_TRUE(WindowOpen());
  EXPECT_EQ(Window().curRewardType, T::Offline);
  EXPECT_TRUE(Panel(T::Offline).go->activeSelf());
  EXPECT_FALSE(Panel(T::Manager).go->activeSelf());
  EXPECT_FALSE(Window().btnClose->GetNode().activeSelf());
  EXPECT_EQ(Shown(Panel(T::Offline).txtIron), "48");  // 600 s: two point capacities
}

// Opened with more time than the cap (a caller that did not cap it): paid, and said, up to the cap.
TEST_F(AdsWindowTest, OfflineEarningsNeverPayPastTheCap) {
  Run(60.0);
  AdsWindow::OpenOfflineWindow(3 * 3600);
  ASSERT_TRUE(WindowOpen());
  EXPECT_EQ(Window().offlineTime, OfflineMgr::Instance().maxOffTime);
  EXPECT_EQ(Shown(Panel(T::Offline).txtIron), "144");  // 1800 s: six point capacities
}

TEST_F(AdsWindowTest, GameKilledDuringTheAdvertisementPaysNothing) {
  Run(60.0);
  const int metal0 = Metal().ResCount();
  AdsWindow::OpenWindow(T::Resources, nullptr);
  Watch(T::Resources);
  Run(1.0);  // halfway through the advertisement the process dies
  Restart(30);
  // Five seconds would see the two-second advertisement through had it survived the restart, yet
  // they are too short for the one-minute offer, hence Ready below.
  Run(5.0);
  EXPECT_EQ(Metal().ResCount(), metal0);
  EXPECT_FALSE(WindowOpen());
  EXPECT_EQ(ADRewardMgr::Instance().GetInfo(T::Resources)->state, ADRewardState::Ready);
}

TEST_F(AdsWindowTest, NoAdvertisementShowsTheRefusalAndKeepsTheWindow) {
  AdSettings::available = false;
  Run(60.0);
  AdsWindow::OpenWindow(T::Manager, nullptr);
  Watch(T::Manager);
  // The player sees the refusal in the message tip.
  auto* tip = dynamic_cast<MsgTipWindow*>(WindowMgr::Instance().GetWindow("MsgTipWindow"));
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(WindowMgr::Instance().IsOpen("MsgTipWindow"));
  ASSERT_NE(tip->txtTitle, nullptr);
  EXPECT_EQ(tip->txtTitle->text(), "AD Is Not Ready");
  // Longer than an advertisement, so one that had started in spite of the refusal would have
  // granted its reward and closed the window by now.
  Run(3.0);
  EXPECT_TRUE(WindowOpen());
  EXPECT_EQ(ADRewardMgr::Instance().GetInfo(T::Manager)->state, ADRewardState::Show);
  EXPECT_FALSE(StandInAdView::Instance().IsShowing());
  Window().btnClose->Click();
  EXPECT_FALSE(WindowOpen());
}

TEST_F(AdsWindowTest, OfferOnScreenOutlivesItsLifetimeUntilTheWindowCloses) {
  // By here 290 of the offer's 300 s are gone. The next 30 s bring both offers to 320 s: CarWorker
  // lapses, while Manager is held because the window shows it and goes back to Ready soon after
  // the window closes.
  Run(60.0 + 290.0);
  AdsWindow::OpenWindow(T::Manager, nullptr);
  Run(30.0);
  EXPECT_EQ(ADRewardMgr::Instance().GetInfo(T::Manager)->state, ADRewardState::Show);
  EXPECT_EQ(ADRewardMgr::Instance().GetInfo(T::CarWorker)->state, ADRewardState::Ready);
  Window().btnClose->Click();
  Run(0.1);
  EXPECT_EQ(ADRewardMgr::Instance().GetInfo(T::Manager)->state, ADRewardState::Ready);
}

TEST_F(AdsWindowTest, BoostsFinishTheCurrentBuildAndTheQueueActionRunsOnce) {
  FacilityData& research = Fac(1002);
  // A build must be under way, since the reward finishes the current one; the level going up by
  // one below is the proof.
  ASSERT_TRUE(research.StartBuild(true));
  const int level = research.Level();
  AdsWindow::OpenWindow(T::CompleteBuild, nullptr);
  Watch(T::CompleteBuild);
  Run(2.5);
  EXPECT_FALSE(WindowOpen());
  EXPECT_EQ(research.Level(), level + 1);

  int queued = 0;
  // The callback counts its own calls, which shows that it runs once when the advertisement has
  // been watched through and not when the window is merely closed.
  AdsWindow::OpenWindow(T::Schedule, [&] { ++queued; });
  Watch(T::Schedule);
  Run(2.5);
  EXPECT_EQ(queued, 1);
  EXPECT_FALSE(WindowOpen());
  AdsWindow::OpenWindow(T::Schedule, [&] { ++queued; });
  Window().btnClose->Click();  // closed without watching: nothing queued
  EXPECT_EQ(queued, 1);

  // A boost window on a build that finishes by itself closes: nothing is left to finish.
  ASSERT_TRUE(research.StartBuild(true));
  AdsWindow::OpenWindow(T::CompleteBuild, nullptr);
  FacilityMgr::Instance().CompleteCurFacility();
  EXPECT_FALSE(WindowOpen());
}

TEST_F(AdsWindowTest, StandInAdvertisementCoversTheScreenWhileItPlays) {
  AdsWindow::OpenWindow(T::CompleteAirPart, nullptr);
  Watch(T::CompleteAirPart);
  StandInAdView& ad = StandInAdView::Instance();
  Run(0.1);
  EXPECT_TRUE(ad.IsShowing());
  // The countdown rounds the remaining time up: 1.9 s left reads 2 and, a second later, 0.9 s left
  // reads 1.
  EXPECT_EQ(ad.CountdownText(), "Reward in 2");
  Run(1.0);
  EXPECT_EQ(ad.CountdownText(), "Reward in 1");
  Run(1.0);
  EXPECT_FALSE(ad.IsShowing());
  AdSettings::interstitialInterval = 0.0f;  // no pacing: the next frame allows one
  Run(0.125);
  AdManager::Instance().ShowInterstitialAD();
  EXPECT_TRUE(ad.IsShowing());
  EXPECT_EQ(ad.CountdownText(), "Closes in 1");
  // This interstitial runs for about a second, so 1.1 s is past its end.
  Run(1.1);
  EXPECT_FALSE(ad.IsShowing());
}

}  // namespace
}  // namespace cw
