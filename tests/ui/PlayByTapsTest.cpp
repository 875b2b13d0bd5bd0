#include <gtest/gtest.h>

#include "ShippedGame.hpp"

#include <string>

#include "cars/CarMgr.hpp"
#include "core/GameStateMgr.hpp"
#include "game/Launch.hpp"
#include "core/LocalSave.hpp"
#include "core/Send.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Node.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"
#include "player/PlayerOps.hpp"
#include "ui/CarWindow.hpp"
#include "ui/FacilityWindow.hpp"
#include "ui/Finger.hpp"
#include "ui/MainWindow.hpp"
#include "ui/MsgTipWindow.hpp"
#include "ui/WindowMgr.hpp"
#include "workers/WorkerMgr.hpp"

namespace cw {
namespace {

constexpr const char* kFacButton = "Win_MainWindow/Root/Button/BtnFac";
constexpr const char* kCloseFacilities = "Win_FacilityWindow/Root/Facility/Top/btnClose";

std::string RowButton(int n) {
  return "Win_FacilityWindow/Root/Scroll View/Viewport/Content/FacilityItem[" + std::to_string(n) + "]/build button";
}

class PlayByTapsTest : public ShippedGame {
 protected:
  static finger::TapOutcome Tap(const std::string& path) {
    finger::TapOutcome out = finger::TapUi(path);
    Frames(12);  // window animations end
    return out;
  }
  static FacilityData* RowFacility(int n) {
    std::string error;
    eng::Node* row = finger::FindUiPath(RowButton(n), &error);
    if (!row) return nullptr;
    for (const auto& v : FacilityWindow::Instance()->itemProxyList)
      if (v->ItemGO() == row->parent()) return v->facilityData();
    return nullptr;
  }
  static std::string Caption(int n) {
    std::string error;
    eng::Node* b = finger::FindUiPath(RowButton(n) + "/state", &error);
    return b ? b->GetComponent<eng::Text>()->text() : error;
  }
};

TEST_F(PlayByTapsTest, BuildThenQueueThenQueueMaxAllByTaps) {
  EXPECT_TRUE(WorkerMgr::Instance().isOnGuide());
  EXPECT_TRUE(MainWindow::Instance()->imgFinger->activeSelf());
  ASSERT_TRUE(Tap(kFacButton).tapped);
  ASSERT_TRUE(WindowMgr::Instance().IsOpen("FacilityWindow"));
  EXPECT_FALSE(MainWindow::Instance()->imgFinger->activeSelf());

  // A new game lists the buildable, unbuilt facilities first, under a green "Build".
  FacilityData* first = RowFacility(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Level(), 0);
  EXPECT_TRUE(first->IsCanBuild());
  EXPECT_EQ(Caption(0), "Build");
  std::string error;
  // The guide points at the row shown first, and at no other.
  int fingers = 0;
  for (const auto& row : FacilityWindow::Instance()->itemProxyList) fingers += row->ItemGO()->Find("imgFinger")->activeSelf();
  EXPECT_EQ(fingers, 1);
  EXPECT_TRUE(finger::FindUiPath(RowButton(0), &error)->parent()->Find("imgFinger")->activeSelf());

  ASSERT_TRUE(Tap(RowButton(0)).tapped);
  EXPECT_EQ(first->State(), BuildingState::Building);
  EXPECT_FALSE(WindowMgr::Instance().IsOpen("FacilityWindow"));  // a direct start closes it
  EXPECT_FALSE(WorkerMgr::Instance().isOnGuide());
  EXPECT_FALSE(LocalSave::GetBool("Guide", true));

  // Behind a running build, a press buys a queue slot with a rewarded advertisement.
  ASSERT_TRUE(Tap(kFacButton).tapped);
  int other = -1;
  for (int n = 0; n < 10 && other < 0; ++n)
    if (RowFacility(n) && RowFacility(n) != first) other = n;
  ASSERT_GE(other, 0);
  FacilityData* second = RowFacility(other);
  ASSERT_TRUE(Tap(RowButton(other)).tapped);
  // The ads window offers the queue place; its button plays the advertisement.
  ASSERT_TRUE(WindowMgr::Instance().IsOpen("AdsWindow"));
  Frames(20);
  ASSERT_TRUE(Tap("Win_AdsWindow/Waiting  List/button").tapped);
  Frames(90);  // the stand-in advertisement plays for two seconds
  ASSERT_EQ(FacilityMgr::Instance().ScheduleList().size(), 2u);
  EXPECT_EQ(FacilityMgr::Instance().ScheduleList()[1], second);
  EXPECT_TRUE(WindowMgr::Instance().IsOpen("FacilityWindow"));  // queuing keeps it open

  // The queued rows stop taking presses; a third facility is refused with the tip.
  int third = -1;
  for (int n = 0; n < 10 && third < 0; ++n)
    if (RowFacility(n) && RowFacility(n) != first && RowFacility(n) != second) third = n;
  ASSERT_GE(third, 0);
  for (int n = 0; n < 10; ++n) {
    if (RowFacility(n) == first) {
      EXPECT_EQ(Caption(n), "Under Construction");
    }
    if (RowFacility(n) == second) {
      EXPECT_EQ(Caption(n), "Queuing");
      EXPECT_EQ(Tap(RowButton(n)).refusal, "disabled");
    }
  }
  ASSERT_TRUE(Tap(RowButton(third)).tapped);
  EXPECT_TRUE(WindowMgr::Instance().IsOpen("MsgTipWindow"));
  EXPECT_EQ(MsgTipWindow::Instance()->txtTitle->text(), "Queue Max");
  EXPECT_EQ(FacilityMgr::Instance().ScheduleList().size(), 2u);

  // The main screen lies under the modal window's mask: a finger cannot reach it.
  const finger::TapOutcome covered = Tap(kFacButton);
  EXPECT_FALSE(covered.tapped);
  EXPECT_NE(covered.refusal.find("covered by"), std::string::npos) << covered.refusal;

  ASSERT_TRUE(Tap(kCloseFacilities).tapped);
  EXPECT_FALSE(WindowMgr::Instance().IsOpen("FacilityWindow"));
  Frames(90);
  EXPECT_FALSE(WindowMgr::Instance().IsOpen("MsgTipWindow"));  // closed itself
}

TEST_F(PlayByTapsTest, ADragScrollsTheListAndPressesNothing) {
  ASSERT_TRUE(Tap(kFacButton).tapped);
  std::string error;
  eng::Node* content = finger::FindUiPath("Win_FacilityWindow/Root/Scroll View/Viewport/Content", &error);
  ASSERT_NE(content, nullptr) << error;
  const float before = content->localPosition().y;
  // Up the screen over half a second, starting on a row's build button.
  finger::Drag drag({800, 1500}, {800, 700}, 0.5f);
  bool ended = false;
  for (int frame = 0; frame < 40 && !ended; ++frame) {
    ended = drag.Step(1.0f / 30.0f);
    Frames(1);
  }
  ASSERT_TRUE(ended);
  EXPECT_GT(content->localPosition().y, before + 100.0f);  // the list moved up: later rows show
  EXPECT_FALSE(FacilityMgr::Instance().IsBuilding());       // and no button took the gesture
}

// Every list window: after scrolling, the rows that slid out of the viewport lie under the
// window's title and close button. A tap there must reach the close button (or nothing), never a
// hidden row's build button: it would spend material on something the player never saw.
TEST_F(PlayByTapsTest, RowsScrolledOutOfViewTakeNoTaps) {
  struct Case {
    const char* window;
    const char* list;   // the scroll view's content
    const char* row;    // its rows' name
    const char* close;  // the window's close button
    float drag;         // how far up the list is dragged, reference pixels
    void (*open)();
    bool (*started)();  // whether a build began
  } const cases[] = {
      {"FacilityWindow", "Win_FacilityWindow/Root/Scroll View/Viewport/Content", "FacilityItem", kCloseFacilities, 1100,
       [] { WindowMgr::Instance().OpenWindow<FacilityWindow>(); },
       [] { return FacilityMgr::Instance().IsBuilding() || !FacilityMgr::Instance().ScheduleList().empty(); }},
      // Only the first part's button shows in a new car: a short drag keeps it on screen.
      {"CarWindow", "Win_CarWindow/Root/Scroll View/Viewport/Content", "CarItem", "Win_CarWindow/Root/Airplane/Top/btnClose", 500,
       [] {
         Send::SendMsg(SendType::UnlockAllFacility);  // the car may start
         WindowMgr::Instance().OpenWindow<CarWindow>();
       },
       [] { return CarMgr::Instance().IsBuildingCar() || !CarMgr::Instance().ScheduleList().empty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    Frames(90);  // the interstitial advertisement a close may ask for has played
    c.open();
    Frames(12);
    const std::string saved = LocalSave::GetString(FacilityMgr::FACILITY_RECORD_LIST, "");
    finger::Drag drag({540, 1700}, {540, 1700 - c.drag}, 0.5f);
    for (int frame = 0; frame < 40 && !drag.Step(1.0f / 30.0f); ++frame) Frames(1);
    Frames(1);

    // Find a row whose build button the scroll has moved up out of the viewport, under the
    // window's title and queue, and tap where it lies.
    eng::UiSystem::Update(false);
    std::string error;
    eng::Node* content = finger::FindUiPath(c.list, &error);
    ASSERT_NE(content, nullptr) << error;
    eng::Node* hidden = nullptr;
    for (std::size_t i = 0; i < content->childCount(); ++i) {  // the last one above the viewport
      eng::Node* row = content->GetChild(i);
      eng::Node* button = row->activeSelf() && row->name() == c.row ? row->Find("build button") : nullptr;
      if (!button || !button->activeInHierarchy()) continue;
      const auto* rect = button->GetComponent<eng::RectTransform>();
      const auto [lo, hi] = rect->VisibleBounds();
      const bool aboveViewport = rect->clipped() && rect->screenCorners()[0].y >= rect->clipRect().y + rect->clipRect().w;
      if (hi.y <= lo.y && aboveViewport && rect->ScreenCenter().y < static_cast<float>(eng::Screen::height)) hidden = button;
    }
    ASSERT_NE(hidden, nullptr) << "the drag scrolled no row's button out of view";
    const glm::vec2 at = hidden->GetComponent<eng::RectTransform>()->ScreenCenter();
    eng::PointerRouter::Dispatch({eng::PointerPhase::Press, at});
    eng::PointerRouter::Dispatch({eng::PointerPhase::Release, at});
    Frames(12);
    EXPECT_FALSE(c.started());
    EXPECT_FALSE(WindowMgr::Instance().IsOpen("AdsWindow"));
    EXPECT_EQ(player::PressControl(*hidden).why.str(), "scrolled out of view");

    // The close button closes the window and starts nothing.
    ASSERT_TRUE(Tap(c.close).tapped);
    EXPECT_FALSE(WindowMgr::Instance().IsOpen(c.window));
    EXPECT_FALSE(c.started());
    EXPECT_EQ(LocalSave::GetString(FacilityMgr::FACILITY_RECORD_LIST, ""), saved);
  }
}

// A locked row says what it waits for, carries the lock over its button, and a tap on it with
// nothing under way starts nothing but tells why; behind a running build the other rows' buttons
// carry the advertisement mark their press opens.
TEST_F(PlayByTapsTest, LockedRowsSayWhatTheyWaitForAndAdButtonsAreMarked) {
  ASSERT_TRUE(Tap(kFacButton).tapped);
  int locked = -1;
  for (int n = 0; n < 12 && locked < 0; ++n)
    if (RowFacility(n) && !RowFacility(n)->IsCanBuild()) locked = n;
  ASSERT_GE(locked, 0);
  FacilityData* f = RowFacility(locked);
  const std::string need = FacilityUIView::NeedText(*f);
  EXPECT_EQ(need.rfind("Need: ", 0), 0u) << need;
  std::string error;
  eng::Node* row = finger::FindUiPath(RowButton(locked), &error)->parent();
  EXPECT_TRUE(row->Find(FacilityUIView::kLockPath)->activeSelf());
  EXPECT_TRUE(row->Find(FacilityUIView::kNeedPath)->activeSelf());
  EXPECT_FALSE(row->Find(FacilityUIView::kContentPath)->activeSelf());
  EXPECT_EQ(row->Find(FacilityUIView::kNeedPath)->GetComponent<eng::Text>()->text(), need);
  EXPECT_FALSE(row->Find(FacilityUIView::kAdMarkPath)->activeSelf());

  ASSERT_TRUE(Tap(RowButton(locked)).tapped);
  EXPECT_FALSE(FacilityMgr::Instance().IsBuilding());
  EXPECT_TRUE(WindowMgr::Instance().IsOpen("MsgTipWindow"));
  EXPECT_EQ(MsgTipWindow::Instance()->txtTitle->text(), need);

  // Once a build runs, every other row's press opens the queue advertisement: marked as such.
  ASSERT_TRUE(Tap(RowButton(0)).tapped);
  ASSERT_TRUE(FacilityMgr::Instance().IsBuilding());
  ASSERT_TRUE(Tap(kFacButton).tapped);
  for (int n = 0; n < 12; ++n) {
    FacilityData* shown = RowFacility(n);
    if (!shown) continue;
    eng::Node* r = finger::FindUiPath(RowButton(n), &error)->parent();
    const bool queued = shown->State() == BuildingState::Building;
    EXPECT_EQ(r->Find(FacilityUIView::kAdMarkPath)->activeSelf(), !queued) << n;
    if (queued) {
      EXPECT_FALSE(r->Find(FacilityUIView::kNewPath)->activeSelf()) << "a facility under way is not new";
    }
  }
}

TEST_F(PlayByTapsTest, ControlsThatAreHiddenOrMissingAreRefusedAndNamed) {
  WindowMgr::Instance().OpenWindow<FacilityWindow>();
  WindowMgr::Instance().CloseWindow<FacilityWindow>();
  Frames(12);
  struct Case {
    std::string path, refusal;
  };
  const Case cases[] = {
      {"Win_MainWindow/Root/Button/BtnCar", "hidden"},  // no car before the facilities allow it
      {RowButton(0), "hidden"},                          // the facility window has closed
      {"Win_MainWindow/Root/Button/Nothing", "no \"Nothing\" in Win_MainWindow/Root/Button/Nothing"},
      {"Win_MainWindow/Root/Button[x]", "bad segment \"Button[x]\" in Win_MainWindow/Root/Button[x]"},
  };
  for (const Case& c : cases) EXPECT_EQ(finger::TapUi(c.path).refusal, c.refusal) << c.path;
}

}  // namespace
}  // namespace cw
