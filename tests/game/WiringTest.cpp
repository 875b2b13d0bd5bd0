// The assembled game, end to end: each player action or game event, and what the player then
// sees. Every game port and start-up step lies on one of these roads, so dropping a registration
// fails a named row here; and a game missing a port refuses to start, naming it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/GamePorts.hpp"
#include "core/GameStateMgr.hpp"
#include "game/Launch.hpp"
#include "core/LocalSave.hpp"
#include "core/Notices.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "game/LaunchPlan.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Node.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/time/Time.hpp"
#include "platform/ui/Button.hpp"
#include "player/PlayerOps.hpp"
#include "refdata/RefFacilityData.hpp"
#include "rewards/ADRewardMgr.hpp"
#include "rewards/OfflineMgr.hpp"
#include "rewards/StandInAdView.hpp"
#include "services/AdManager.hpp"
#include "services/SDKBundle.hpp"
#include "ui/AdsWindow.hpp"
#include "ui/WindowMgr.hpp"
#include "views/car/BattleMgr.hpp"
#include "views/common/Proxies.hpp"
#include "views/facility/FacilityView.hpp"
#include "views/facility/FacilityViewMgr.hpp"
#include "workers/WorkerAgent.hpp"
#include "workers/WorkerMgr.hpp"

namespace cw {
namespace {

constexpr double kClockStart = 1767254400.0;  // 2026-01-01 08:00 UTC

// Every step is 1/30 s, so frame counts in this file convert at 30 to the second: 15 frames are
// half a second, 90 are three.
void Frames(int n) {
  for (int i = 0; i < n; ++i) eng::FrameDriver::Step(1.0f / 30.0f);
}

/// The first column of the shipped table `file` whose row has `column` (0-based) equal to `value`,
/// or every first column when `value` is empty.
std::vector<int> TableIds(const std::string& file, std::size_t column = 0, const std::string& value = {}) {
  // Reads the table file directly instead of through the game's loaded tables, because the rows
  // call this while filling the store, before Launch exists.
  std::ifstream in(std::string(CW_ASSETS_DIR) + "/refdata/" + file);
  std::vector<int> ids;
  for (std::string line; std::getline(in, line);) {
    // Only a line that begins with a digit counts as a row. This skips blank and heading lines and
    // gives stoi below a number to read.
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;
    std::vector<std::string> cells;
    // Splits at tabs and keeps empty cells, so column numbers stay true. For "12", tab, "Car", the
    // first tab is at 2, giving "12"; the search resumes at 3 and finds none, so substr takes the
    // rest, "Car", and the loop ends.
    for (std::size_t at = 0;;) {
      const std::size_t tab = line.find('\t', at);
      cells.push_back(line.substr(at, tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    // A row too short to have the column is left out rather than read past its end.
    if (value.empty() || (column < cells.size() && cells[column] == value)) ids.push_back(std::stoi(cells[0]));
  }
  return ids;
}

/// A fresh world with `saved` in its store, started as the engine starts the game, run past the
/// loading screen.
void StartGame(const std::function<void()>& saved = {}) {
  // The order matters: the reset gives an empty store, `saved` fills it, and only then is Launch
  // created, so the managers find the saved values when they initialise. The clock is pinned to
  // kClockStart before that, which makes a stored date such as kClockStart - 600 exactly ten
  // minutes old at the start.
  ResetWorld();
  eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
  eng::WallClock::FollowGameTime(kClockStart);
  if (saved) saved();
  eng::Scene::Current().CreateNode("Launch").AddComponent<Launch>();
  // Three seconds of game time, enough to pass the loading screen's minimum of one second and let
  // the main state settle.
  Frames(90);
}

bool Open(std::string_view window) { return WindowMgr::Instance().IsOpen(window); }

/// Starts the first facility the player may start; its build index, or -1.
int StartAnyFacility() {
  // Tries the facilities in list order and really starts the first one accepted; a refused one is
  // simply passed over.
  for (FacilityData* f : FacilityMgr::Instance().FacilityDataList()) {
    const int index = f->RefData().BuildIndex;
    if (player::StartFacility(index).ok()) return index;
  }
  return -1;
}

/// Steps up to `seconds` of game time until `done`.
bool RunUntil(const std::function<bool()>& done, double seconds) {
  // The condition is tested before each frame and once more after the last, so the world stays at
  // the frame where it first held. A limit of 60 seconds allows 1800 frames; a limit of 0 tests
  // once without stepping.
  for (int i = 0; i < static_cast<int>(seconds * 30.0); ++i) {
    if (done()) return true;
    Frames(1);
  }
  return done();
}

// One row of the test below. The functions run in the order saved, act, seen, with the start of
// the game between the first two; `seen` may step frames itself when the result needs time to
// appear.
struct Road {
  const char* what;
  std::function<void()> saved;  // the store before the game starts (may be empty)
  std::function<bool()> act;    // the player's action or the game's event; false: it could not
  std::function<bool()> seen;   // what the player sees afterwards
};

TEST(Wiring, EveryActionReachesWhatThePlayerSees) {
  const Road roads[] = {
      {"start-up: every manager, the main screen and play began", {}, [] { return true; },
       [] {
         return GameStateMgr::Instance().startUpDone && GameStateMgr::Instance().curState == GameState::Main && Open("MainWindow") &&
                Open("TopWindow") && BattleMgr::Instance().state == BattleState::Game && OfflineMgr::Instance().hasInit &&
                !WorkerMgr::Instance().Workers().empty();
       }},
      {"the build overlay's boost button opens the completion offer", {},
       [] {
         // The overlay belongs to a facility being built, so one is started first and given a few
         // frames. Each link from the view down to the button may be null, and a break anywhere is
         // reported as an action that could not be taken.
         const int index = StartAnyFacility();
         Frames(5);
         FacilityView* view = FacilityViewMgr::Instance().GetFacilityViewFormID(index);
         eng::Node* boost = view && view->BuildUI && view->BuildUI->ItemGO ? view->BuildUI->ItemGO->Find(BuildUI::kBoostPath) : nullptr;
         auto* button = boost ? boost->GetComponent<eng::Button>() : nullptr;
         if (!button) return false;
         button->Click();
         Frames(12);
         return true;
       },
       [] { return AdsWindow::IsShowing(ADRewardType::CompleteBuild); }},
      {"a queue button offers the Schedule advertisement", {},
       [] {
         // A facility is started first, then the others are tried until one answers Offered. Other
         // outcomes are passed over, and if none offers, the row fails as an action not taken.
         if (StartAnyFacility() < 0) return false;
         for (FacilityData* f : FacilityMgr::Instance().FacilityDataList())
           if (player::QueueFacility(f->RefData().BuildIndex).outcome == player::Outcome::Offered) return true;
         return false;
       },
       [] { return AdsWindow::IsShowing(ADRewardType::Schedule); }},
      {"an offered reward is watched on the stand-in screen and runs", {},
       [] {
         Send::SendMsg(SendType::CheatRewardAdReady);
         if (player::WatchAd("Manager").outcome != player::Outcome::AdRequested) return false;
         Frames(15);
         return StandInAdView::HasInstance() && StandInAdView::Instance().IsShowing();
       },
       [] {
         Frames(90);
         const ADRewardInfo* info = ADRewardMgr::Instance().GetInfo(ADRewardType::Manager);
         return info && info->state == ADRewardState::InUse && !Open("AdsWindow");
       }},
      {"an advertisement that is not ready shows the tip", {},
       [] {
         // The switch is shared by the whole process, so it is off only for this one request. The
         // answer is kept in `asked` so that the switch is restored whether or not the request
         // went through.
         AdSettings::available = false;
         Send::SendMsg(SendType::CheatRewardAdReady);
         const bool asked = player::WatchAd("Manager").outcome == player::Outcome::AdRequested;
         AdSettings::available = true;
         return asked;
       },
       [] { return Open("MsgTipWindow"); }},
      {"a tap on the extra worker opens its offer", {},
       [] {
         Send::SendMsg(SendType::CheatRewardAdReady);
         // Looked up again on every call, since there may be no extra worker yet; the wait below
         // therefore tests for null before it reads the state.
         const auto worker = [] { return WorkerMgr::Instance().RewardWorker(); };
         if (!RunUntil([&] { return worker() && worker()->State() == WorkerState::Idle; }, 60.0)) return false;
         eng::Node* body = worker()->Body().Node();
         auto* tap = body ? body->GetComponent<ClickProxy>() : nullptr;
         if (!tap) return false;
         // Taps the proxy on the worker's body directly, so the row covers the road from the proxy
         // to the offer, not the pointer's hit test.
         tap->OnTap();
         Frames(12);
         return true;
       },
       [] { return AdsWindow::IsShowing(ADRewardType::CarWorker); }},
      {"the extra worker walking off holds its next offer until it has left", {},
       [] {
         Send::SendMsg(SendType::CheatRewardAdReady);
         const auto worker = [] { return WorkerMgr::Instance().RewardWorker(); };
         if (!RunUntil([&] { return worker() && worker()->State() == WorkerState::Idle; }, 60.0)) return false;
         Send::SendMsg(SendType::CheatRewardADHide);  // the offer lapses: it walks off
         Frames(15);
         // Half a second after the offer lapsed the worker must still be on its way out. Had it
         // already left, the zero timer checked next would prove nothing about holding the offer
         // back.
         return worker()->State() != WorkerState::None;
       },
       [] { return ADRewardMgr::Instance().GetInfo(ADRewardType::CarWorker)->curTime == 0.0f; }},
      {"time away is offered as offline earnings on return",
       [] { LocalSave::SetString(OfflineMgr::OFFLINE_DATE_KEY, std::to_string(static_cast<long long>(kClockStart) - 600)); },
       [] { return true; }, [] { return AdsWindow::IsShowing(ADRewardType::Offline); }},
      {"a car complete at start is shown in the showcase",
       [] {
         // Without a filter TableIds returns every row's id, so all parts in the table are stored
         // as state 3 before the game loads them.
         for (int id : TableIds("carpart.txt")) LocalSave::SetInt("CAR_PART_STATE_" + std::to_string(id), 3);
       },
       [] { return true; }, [] { return Open("GameOverWindow"); }},
      {"the finer-glass press's first level asks for a rating",
       [] {
         // Column 1 is the second column, so this picks the rows of that one facility type. The
         // same ids are looked up again in the action, because the two functions share no state.
         for (int id : TableIds("facilitydata.txt", 1, "Glass3Device")) {
           LocalSave::SetInt("FACILITY_LEVEL_" + std::to_string(id), 1);
           LocalSave::SetInt("FACILITY_STATE_" + std::to_string(id), 3);
         }
       },
       [] {
         const auto ids = TableIds("facilitydata.txt", 1, "Glass3Device");
         FacilityView* view = ids.empty() ? nullptr : FacilityViewMgr::Instance().GetFacilityViewFormID(ids[0]);
         if (!view) return false;
         // Calls the completion directly instead of waiting out a build; the frames after it give
         // the prompt time to open.
         view->EndBuild();  // as when its build completes
         Frames(45);
         return true;
       },
       [] { return Open("RateWindow"); }},
      {"a worker's delivery asks for an interstitial", {},
       [] {
         if (StartAnyFacility() < 0) return false;
         // Up to three minutes, 5400 frames, for a worker to deliver. The wait stops at the first
         // frame with a request, so the count of exactly 1 checked next also catches a delivery
         // that asks twice.
         return RunUntil([] { return AdManager::Instance().InterstitialAdCount > 0; }, 180.0);
       },
       [] { return AdManager::Instance().InterstitialAdCount == 1 && !Open("FacilityWindow"); }},
  };
  // Each road gets its own fresh world, so the rows do not depend on their order. A road that
  // cannot be taken ends the test, while one with the wrong result lets the remaining rows run.
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    StartGame(road.saved);
    ASSERT_EQ(GameStateMgr::Instance().curState, GameState::Main);
    ASSERT_TRUE(road.act()) << "the action could not be taken";
    EXPECT_TRUE(road.seen());
  }
  // Leaves no game running for the tests that follow in this process.
  ResetWorld();
}

/// Starts a fresh world whose ports or plan `drop` has emptied one entry of, and checks the game
/// refuses to start naming `what`, with nothing played or saved.
void ExpectRefusalNaming(const std::string& what, const std::function<void()>& drop) {
  // The reset also restores the ports and the plan that an earlier call emptied. The two checks
  // after it confirm that nothing is missing, so the refusal can only come from `drop`, which has
  // to run before Launch is created.
  ResetWorld();
  ASSERT_EQ(MissingPorts(), "");
  ASSERT_EQ(MissingSteps(CurrentLaunchPlan()), "");
  drop();
  eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
  eng::log::LogCapture log;
  Launch& launch = eng::Scene::Current().CreateNode("Launch").AddComponent<Launch>();
  // Start-up is attempted in the first frame; the further frames show that the game stays refused
  // and does not start late.
  Frames(3);
  EXPECT_TRUE(launch.cannotPlay);
  EXPECT_EQ(launch.cannotPlayReason, what + " missing");
  EXPECT_FALSE(GameStateMgr::Instance().startUpDone);
  EXPECT_TRUE(log.Contains("Launch: " + what + " missing; the game cannot start"));
  EXPECT_FALSE(LocalSave::HasKey("OfflineDate"));  // nothing was played, nothing saved
}

TEST(Wiring, AGameMissingAPortRefusesToStartNamingIt) {
  struct Drop {
    std::string_view port;
    void (*clear)(GamePorts&);
  };
  const Drop drops[] = {
      {"states", [](GamePorts& p) { p.states = nullptr; }},
      {"tip", [](GamePorts& p) { p.tip = nullptr; }},
      {"showcase", [](GamePorts& p) { p.showcase = nullptr; }},
      {"offlineTracker", [](GamePorts& p) { p.offlineTracker = nullptr; }},
      {"ratePrompt", [](GamePorts& p) { p.ratePrompt = nullptr; }},
      {"offers", [](GamePorts& p) { p.offers = nullptr; }},
      {"adScreen", [](GamePorts& p) { p.adScreen = nullptr; }},
      {"extraWorker", [](GamePorts& p) { p.extraWorker = nullptr; }},
  };
  std::vector<std::string_view> names;
  // Even an empty GamePorts lists the name of each port, so this counts the ports without needing
  // real ones. A port added without a row above makes the counts differ.
  ForEachPort(GamePorts{}, [&names](std::string_view name, const void*) { names.push_back(name); });
  ASSERT_EQ(names.size(), std::size(drops)) << "a new port needs its row here";
  for (const Drop& drop : drops) {
    SCOPED_TRACE(drop.port);
    ExpectRefusalNaming("game port " + std::string(drop.port), [&drop] {
      // Changes a copy and installs it whole, so every port but the one under test keeps its real
      // value.
      GamePorts ports = Ports();
      drop.clear(ports);
      SetGamePorts(ports);
    });
  }
  ResetWorld();
}

// Every step of the plan in turn: the tables, each manager's initialisation, each per-frame
// update and the offline tracker's pause.
TEST(Wiring, AGameMissingAStartUpStepRefusesToStartNamingIt) {
  struct Drop {
    std::string_view step;
    void (*clear)(LaunchPlan&);
  };
  std::vector<Drop> drops = {
      {"RefDataMgr.InitBasic", [](LaunchPlan& p) { p.loadTables = nullptr; }},
      {"TablesCheck", [](LaunchPlan& p) { p.tablesProblem = nullptr; }},
      {"OfflineMgr.OnPause", [](LaunchPlan& p) { p.offlinePause = nullptr; }},
  };
  // The managers' steps are emptied through the plan's own lists, so a new one is covered too.
  LaunchPlan probe;
  // The names are gathered from an empty plan first, because the visitor hands out each step's
  // name whether or not it has work. The loop below then builds one broken plan per name.
  std::vector<std::string_view> listed;
  const auto collect = [&listed](std::string_view name, LaunchPlan::Work&) { listed.push_back(name); };
  ForEachInitStep(probe, collect);
  ForEachFrameStep(probe, collect);
  for (std::string_view name : listed) {
    SCOPED_TRACE(name);
    ExpectRefusalNaming("start-up step " + std::string(name), [name] {
      LaunchPlan plan = CurrentLaunchPlan();
      // Both lists are walked with the same visitor, so the name need not say whether it is an
      // initialisation or a per-frame step. Emptying the matching work is what makes the plan
      // incomplete.
      const auto clear = [name](std::string_view n, LaunchPlan::Work& run) {
        if (n == name) run = nullptr;
      };
      ForEachInitStep(plan, clear);
      ForEachFrameStep(plan, clear);
      SetLaunchPlan(plan);
    });
  }
  // These three steps are fields of the plan itself, emptied by hand through their own rows.
  for (const Drop& drop : drops) {
    SCOPED_TRACE(drop.step);
    ExpectRefusalNaming("start-up step " + std::string(drop.step), [&drop] {
      LaunchPlan plan = CurrentLaunchPlan();
      drop.clear(plan);
      SetLaunchPlan(plan);
    });
  }
  ResetWorld();
}

}  // namespace
}  // namespace cw
