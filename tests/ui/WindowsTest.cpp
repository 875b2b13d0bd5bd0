/*
 * Drives the shipped game's windows much as a player would: tests open a window or send a message,
 * let frames pass, tap controls by their UI path, then read visibility, label text or manager
 * state. ShippedGame supplies the running game, and CarWindowTest adds completed facilities and an
 * open car window. Frames advance at 30 per second, so frame counts are waits for timers and
 * animations. Where no frames run between an action and its check, the change must arrive within
 * the call itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "ShippedGame.hpp"
#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "core/Send.hpp"
#include "core/ToolMgr.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "economy/FacilityPointData.hpp"
#include "platform/scene/Node.hpp"
#include "platform/ui/Graphic.hpp"
#include "refdata/RefCarPart.hpp"
#include "ui/CarWindow.hpp"
#include "ui/Finger.hpp"
#include "ui/MainWindow.hpp"
#include "ui/MsgTipWindow.hpp"
#include "ui/RateWindow.hpp"
#include "ui/TopWindow.hpp"
#include "ui/WindowMgr.hpp"
#include "views/car/BattleMgr.hpp"
#include "workers/WorkerMgr.hpp"

namespace cw {
namespace {

using WindowsTest = ShippedGame;

// A node counts as shown only if its ancestors are active too. A path that does not resolve also
// gives false, so a negative check says more when the same path is expected to be visible
// elsewhere in the test.
bool Shown(const char* path) {
  std::string error;
  const eng::Node* n = finger::FindUiPath(path, &error);
  return n && n->activeInHierarchy();
}

TEST_F(WindowsTest, TipKeepsItsTimerWhenTheTextChangesAndClosesAfterItsAnimation) {
  MsgTipWindow::ShowTip("Queue Max");
  Frames(30);  // 1.0 s
  MsgTipWindow::ShowTip("AD Is Not Ready");
  MsgTipWindow* tip = MsgTipWindow::Instance();
  EXPECT_EQ(tip->txtTitle->text(), "AD Is Not Ready");
  // The two waits add up to 46 frames. Had the new text restarted the timer, only 16 frames, about
  // 0.53 s, would have counted by now.
  Frames(16);  // 1.53 s: the closing routine has begun
  ASSERT_TRUE(tip->coDelay.has_value());
  tip->OnCloseClick();  // no effect while closing
  EXPECT_FLOAT_EQ(tip->curTime, 0.0f);
  Frames(16);
  EXPECT_FALSE(WindowMgr::Instance().IsOpen("MsgTipWindow"));
  EXPECT_FALSE(tip->coDelay.has_value());

  // The pointer taken before the close is read again below, which relies on closing to keep the
  // window object and on reopening to reuse it.
  MsgTipWindow::ShowTip("{0} of {1}", std::initializer_list<MsgArg>{MsgArg::Int(2), MsgArg::Int(3)});
  EXPECT_EQ(tip->txtTitle->text(), "2 of 3");
  ASSERT_TRUE(finger::TapUi("Win_MsgTipWindow/btnClose").tapped);  // cuts the wait short
  Frames(20);
  EXPECT_FALSE(WindowMgr::Instance().IsOpen("MsgTipWindow"));
}

TEST_F(WindowsTest, RatePromptAsksThePlatformOnlyOnYes) {
  struct Case {
    const char* button;
    int rateCalls;
  };
  for (const Case c : {Case{"Win_RateWindow/Root/Manager/btnNo", 0}, Case{"Win_RateWindow/Root/Manager/btnYes", 1}}) {
    // The counter is compared as a difference, so No expects 0 and Yes expects 1 whatever was
    // counted earlier.
    const int before = ToolMgr::Instance().showRateCalls();
    WindowMgr::Instance().OpenWindow<RateWindow>();
    Frames(10);
    ASSERT_TRUE(finger::TapUi(c.button).tapped) << c.button;
    Frames(10);
    EXPECT_EQ(ToolMgr::Instance().showRateCalls() - before, c.rateCalls) << c.button;
    EXPECT_FALSE(WindowMgr::Instance().IsOpen("RateWindow"));
  }
}

TEST_F(WindowsTest, GuideSuppressesTheFacilityButtonsPulseButNotItsBadge) {
  MainWindow* main = MainWindow::Instance();
  eng::Node* fac = main->btnFac->ItemGO();
  // Precondition: with nothing to build, the badge would have no cause to show and a missing pulse
  // would prove nothing about the guide.
  ASSERT_TRUE(FacilityMgr::Instance().HasCanBuild());
  main->Refresh();
  EXPECT_TRUE(Shown("Win_MainWindow/Root/Button/BtnFac/New"));
  EXPECT_TRUE(Shown("Win_MainWindow/Root/Button/BtnFac/imgFinger"));
  const glm::vec3 rest = fac->localScale();
  Frames(12);
  EXPECT_EQ(fac->localScale(), rest);  // no pulse while the guide is on

  WorkerMgr::Instance().SetIsOnGuide(false);
  main->Refresh();
  EXPECT_FALSE(Shown("Win_MainWindow/Root/Button/BtnFac/imgFinger"));
  Frames(12);
  // This is a single sample, 0.4 s after the refresh. The pulse must be away from its rest scale
  // at that instant, so a change to its timing can call for another frame count.
  EXPECT_NE(fac->localScale(), rest);  // calls for attention
}

// The finger points at the facility button; through a window over the main screen it would point
// at a button the player cannot press. The reward panel hides with it.
TEST_F(WindowsTest, GuideFingerAndRewardPanelHideWhileAWindowCoversTheMainScreen) {
  const char* kFinger = "Win_MainWindow/Root/Button/BtnFac/imgFinger";
  const char* kRewardPanel = "Win_MainWindow/Root/ADRewardTime";
  // The finger belongs to the guide, so with the guide off the hiding cases would pass without
  // testing anything.
  ASSERT_TRUE(WorkerMgr::Instance().isOnGuide());
  struct Case {
    const char* window;
    bool hides;
  };
  // The tip is the contrasting case: it opens over the main screen without covering it, so finger
  // and panel must stay. The expected visibility is !hides: false for FacilityWindow, true for
  // MsgTipWindow.
  for (const Case c : {Case{"FacilityWindow", true}, Case{"RateWindow", true}, Case{"GameOverWindow", true},
                       Case{"LoadingWindow", true}, Case{"MsgTipWindow", false}}) {
    WindowMgr::Instance().OpenWindow(c.window);
    // The opener's guide refresh (the facility window sends one) must not bring it back either.
    Send::SendMsg(SendType::FreshGuide);
    Frames(10);
    EXPECT_EQ(Shown(kFinger), !c.hides) << c.window;
    // The reward panel too: over the showcase's car its offers would look tappable but take nothing.
    EXPECT_EQ(Shown(kRewardPanel), !c.hides) << c.window;
    WindowMgr::Instance().CloseWindow(c.window);
    Frames(20);
    EXPECT_TRUE(Shown(kFinger)) << c.window << " closed";
    EXPECT_TRUE(Shown(kRewardPanel)) << c.window << " closed";
  }
}

TEST_F(WindowsTest, CarButtonAppearsOnceTheFacilitiesAllowTheCar) {
  EXPECT_FALSE(Shown("Win_MainWindow/Root/Button/BtnCar"));
  MainWindow::Instance()->Refresh();
  EXPECT_FALSE(Shown("Win_MainWindow/Root/Button/BtnCar"));
  Send::SendMsg(SendType::UnlockAllFacility);  // every facility gains a level and completes
  ASSERT_TRUE(FacilityMgr::Instance().IsCanBuildCar());
  // Neither Refresh nor Frames runs after the message, so the button must update while SendMsg
  // delivers it.
  EXPECT_TRUE(Shown("Win_MainWindow/Root/Button/BtnCar"));
  EXPECT_TRUE(Shown("Win_MainWindow/Root/Button/BtnCar/New"));  // the first part can start
}

TEST_F(WindowsTest, TopBarFollowsTheStock) {
  // Different amounts for the two stocks reveal labels that are wired the wrong way round.
  FacilityMgr::Instance().GlassFacility()->SetResCount(7);
  FacilityMgr::Instance().MetalFacility()->SetResCount(31);
  EXPECT_EQ(TopWindow::Instance()->txtGlass->text(), "7");
  EXPECT_EQ(TopWindow::Instance()->txtIron->text(), "31");
}

// --- the car window ---------------------------------------------------------------------------

class CarWindowTest : public ShippedGame {
 protected:
  // The base set-up comes first because it starts the game that receives the message. The
  // facilities complete before the window opens, so its rows are first filled with the car already
  // allowed.
  void SetUp() override {
    ShippedGame::SetUp();
    Send::SendMsg(SendType::UnlockAllFacility);  // every facility built: the car may start
    WindowMgr::Instance().OpenWindow<CarWindow>();
    Frames(10);
  }
  // Rows count from 0: Row(1, "build button") ends in Content/CarItem[1]/build button, the second
  // part's row.
  static std::string Row(int n, const char* control) {
    return "Win_CarWindow/Root/Scroll View/Viewport/Content/CarItem[" + std::to_string(n) + "]/" + control;
  }
  // For a missing node the finder's error is returned as the text, so a failed comparison prints
  // the reason.
  static std::string Text(int n, const char* control) {
    std::string error;
    const eng::Node* node = finger::FindUiPath(Row(n, control), &error);
    return node ? node->GetComponent<eng::Text>()->text() : error;
  }
  static glm::vec4 StatusColor(int n) {
    std::string error;
    return finger::FindUiPath(Row(n, "condition button"), &error)->GetComponent<eng::Image>()->color;
  }
};

TEST_F(CarWindowTest, StartThenReserveThenQueueMax) {
  const glm::vec4 blue = ToolMgr::Instance().HexToColor("#457BFF");
  const glm::vec4 yellow = ToolMgr::Instance().HexToColor("#FFBF4C");
  EXPECT_TRUE(Shown(Row(0, "build button").c_str()));
  EXPECT_EQ(Text(0, "condition button/Complete/txtNeed"), "Under Construction");
  EXPECT_EQ(StatusColor(0), blue);
  EXPECT_FALSE(Shown(Row(1, "build button").c_str()));
  EXPECT_EQ(Text(1, "condition button/NeddPre/txtNeed"), "Need: " + CarMgr::Instance().CarPartDataList()[0]->RefData().PartName);

  int liftSteps = 0;
  struct Counter {
    int* n;
    void On(Payload) { ++*n; }
  } counter{&liftSteps};
  Send::RegisterMsg(SendType::FreshLiftStep, BroadcastCallBack::Of<&Counter::On>(&counter));
  ASSERT_TRUE(finger::TapUi(Row(0, "build button")).tapped);
  Frames(10);
  // Unregistering before the window reopens limits the count to the first start; the reservation
  // below is not counted.
  Send::UnregisterMsg(SendType::FreshLiftStep, BroadcastCallBack::Of<&Counter::On>(&counter));
  EXPECT_EQ(liftSteps, 1);
  EXPECT_FALSE(WindowMgr::Instance().IsOpen("CarWindow"));

  WindowMgr::Instance().OpenWindow<CarWindow>();
  Frames(10);
  EXPECT_FALSE(Shown(Row(0, "build button").c_str()));
  EXPECT_EQ(StatusColor(0), yellow);
  ASSERT_TRUE(Shown(Row(1, "build button").c_str()));  // its previous part is under way
  ASSERT_TRUE(finger::TapUi(Row(1, "build button")).tapped);
  // The ads window offers the queue place; its button plays the advertisement.
  ASSERT_TRUE(WindowMgr::Instance().IsOpen("AdsWindow"));
  Frames(20);
  // The two spaces in the node name are part of the path.
  ASSERT_TRUE(finger::TapUi("Win_AdsWindow/Waiting  List/button").tapped);
  Frames(90);  // the stand-in advertisement
  // The schedule holds the part being built as well as the reserved one, hence 2 entries and two
  // filled slots.
  EXPECT_EQ(CarMgr::Instance().ScheduleList().size(), 2u);
  EXPECT_EQ(Text(1, "condition button/Complete/txtNeed"), "Queuing");
  EXPECT_FALSE(Shown(Row(1, "build button").c_str()));
  EXPECT_TRUE(Shown("Win_CarWindow/Root/Airplane/Schedule/Layout/Slot0/imgIcon"));
  EXPECT_TRUE(Shown("Win_CarWindow/Root/Airplane/Schedule/Layout/Slot1/imgIcon"));

  ASSERT_TRUE(Shown(Row(2, "build button").c_str()));
  // With both places taken the third row still offers its button, but tapping it brings up the
  // tip.
  ASSERT_TRUE(finger::TapUi(Row(2, "build button")).tapped);
  EXPECT_TRUE(WindowMgr::Instance().IsOpen("MsgTipWindow"));
  EXPECT_EQ(MsgTipWindow::Instance()->txtTitle->text(), "Queue Max");
}

// The goal reads the same on the lift's bar and in the car window's header, and counts the
// parts that are done, which the list itself no longer shows.
TEST_F(CarWindowTest, GoalLineCountsFinishedPartsOnTheBarAndInTheHeader) {
  const std::string total = std::to_string(CarMgr::Instance().CarPartDataList().size());
  const auto bar = [] {
    const eng::Node* n = BattleMgr::Instance().envGO()->Find(BattleMgr::kGoalPath);
    return n ? n->GetComponent<eng::Text>()->text() : std::string("no goal line");
  };
  const auto header = [] {
    std::string error;
    const eng::Node* n = finger::FindUiPath(std::string("Win_CarWindow/") + CarWindow::kGoalPath, &error);
    return n ? n->GetComponent<eng::Text>()->text() : error;
  };
  EXPECT_EQ(header(), "Car 1 · 0/" + total + " parts");
  ASSERT_TRUE(finger::TapUi(Row(0, "build button")).tapped);
  // Finishes the part started by the tap, so with eight parts the line goes from 0/8 to 1/8.
  CarMgr::Instance().CompleteCurCarPart();
  Frames(10);
  EXPECT_EQ(bar(), "Car 1 · 1/" + total + " parts");
  WindowMgr::Instance().OpenWindow<CarWindow>();
  Frames(10);
  EXPECT_EQ(header(), "Car 1 · 1/" + total + " parts");
}

}  // namespace
}  // namespace cw
