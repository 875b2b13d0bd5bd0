/*
 * Drives the Launch component on a freshly reset world and checks what it does to the process
 * settings, the game state and the store. The fixture points the assets at the test data and
 * counts save requests; a test then either creates Launch and steps the frame driver, or calls the
 * state and window managers directly. Creation fixes the settings and the runner, the first
 * stepped frame initialises the managers and enters Loading, and later frames lead to Main. Many
 * results are read from captured log lines, so the exact wording of those messages matters here.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/CoDelegator.hpp"
#include "core/GameStateMgr.hpp"
#include "game/Launch.hpp"
#include "core/LocalSave.hpp"
#include "core/LocalAssetMgr.hpp"
#include "core/Send.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/host/DisplaySettings.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/log/Log.hpp"
#include "rewards/OfflineMgr.hpp"
#include "ui/LoadingWindow.hpp"
#include "ui/WindowMgr.hpp"

namespace cw {
namespace {

// Listens for save requests without saving, so a test can count them; a request that carries data
// is a failure.
struct SaveCounter {
  int count = 0;
  void OnSave(Payload p) {
    EXPECT_TRUE(p.empty());
    ++count;
  }
};

class LaunchTest : public ::testing::Test {
 protected:
  // The reset comes first, so that the asset root and the registration below belong to the world
  // the test uses, not to the one being cleared.
  void SetUp() override {
    ResetWorld();
    eng::AssetRoot::SetRoot(CW_TEST_DATA_DIR);
    Send::RegisterMsg(SendType::TrySaveData, BroadcastCallBack::Of<&SaveCounter::OnSave>(&saves));
  }
  // AddComponent runs Launch's creation work before it returns, so a log capture or a preset value
  // has to be in place before this call.
  Launch& Create() { return eng::Scene::Current().CreateNode("Launch").AddComponent<Launch>(); }
  SaveCounter saves;
};

TEST_F(LaunchTest, CreationFixesProcessSettingsAndAttachesTheRunner) {
  // Preset to something other than the expected 0, so the check below proves that creation wrote
  // it.
  eng::DisplaySettings::vSyncCount = 1;
  eng::log::LogCapture log;
  Launch& launch = Create();
  ASSERT_GE(log.Messages().size(), 2u);
  EXPECT_EQ(log.Messages()[0], " Launch Awake Begin......");
  EXPECT_EQ(log.Messages()[1], " VeskFrameWork Version:0.1.9");
  EXPECT_EQ(eng::DisplaySettings::sleepTimeout, eng::DisplaySettings::kNeverSleep);
  EXPECT_EQ(eng::DisplaySettings::vSyncCount, 0);
  EXPECT_EQ(eng::DisplaySettings::targetFrameRate, 0);
  // With no runner made beforehand, Launch puts it on its own node, the one kept across scene
  // loads.
  EXPECT_EQ(&CoDelegator::Instance().GetNode(), &launch.GetNode());
  EXPECT_TRUE(launch.GetNode().dontDestroyOnLoad());
  EXPECT_EQ(&Launch::Instance(), &launch);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f", 2.5);
  EXPECT_STREQ(buf, "2.5");
  EXPECT_FALSE(GameStateMgr::Instance().startUpDone);
}

TEST_F(LaunchTest, RunnerCreatedBeforeStartUpIsKeptAndLaunchSurvives) {
  // Asking for the instance creates the runner before Launch exists. Launch must then keep it and
  // add none to its own node.
  CoDelegator& early = CoDelegator::Instance();
  eng::log::LogCapture log;
  Launch& launch = Create();
  EXPECT_EQ(&CoDelegator::Instance(), &early);
  EXPECT_EQ(launch.GetNode().GetComponent<CoDelegator>(), nullptr);
  EXPECT_FALSE(log.Contains("has instance destory CoDelegator"));
}

TEST_F(LaunchTest, LoadingLastsAtLeastOneSecondAndSwitchesToMainOnce) {
  Create();
  eng::log::LogCapture log;
  eng::FrameDriver::Step(0.1f);  // first frame: loading state, managers initialised
  EXPECT_TRUE(GameStateMgr::Instance().startUpDone);
  EXPECT_EQ(GameStateMgr::Instance().curState, GameState::Loading);
  EXPECT_TRUE(WindowMgr::Instance().IsOpen("LoadingWindow"));
  EXPECT_NE(eng::Scene::Current().FindByPath("Pool"), nullptr);  // the object pool came first

  int mainAtFrame = -1;
  // Runs on to frame 39, well past the switch, so entering Main a second time would show in the
  // log counts below.
  for (int frame = 1; frame < 40; ++frame) {
    eng::FrameDriver::Step(0.1f);
    if (mainAtFrame < 0 && GameStateMgr::Instance().curState == GameState::Main) mainAtFrame = frame;
  }
  // The window opened during frame 0 and counts from its first update in frame 1: ten frames.
  EXPECT_EQ(mainAtFrame, 10);
  // Neither window can be opened from the test data, so each attempt leaves one error, and a count
  // of one means Main was entered once.
  EXPECT_EQ(log.Count("open window fail window is null MainWindow"), 1u);
  EXPECT_EQ(log.Count("open window fail window is null TopWindow"), 1u);
  EXPECT_FALSE(WindowMgr::Instance().IsOpen("LoadingWindow"));
  EXPECT_FALSE(log.Contains("The Same State, Please Check Code"));
  EXPECT_TRUE(OfflineMgr::Instance().hasInit);
  // The tracker's own start and the loading window's resume: both measure, neither offers.
  EXPECT_EQ(log.Count("OffTime :0"), 2u);
  EXPECT_TRUE(LocalSave::HasKey("OfflineDate"));
}

TEST_F(LaunchTest, LoadingWaitsForInitialisationEvenAfterTheSecond) {
  Create();
  eng::FrameDriver::Step(0.1f);
  GameStateMgr::Instance().startUpDone = false;  // as if a manager were still initialising
  // Thirty frames of 0.1 s are three seconds, three times the minimum, so only the cleared flag
  // can still hold the game in Loading. Once it is set, a single frame is enough to switch.
  for (int i = 0; i < 30; ++i) eng::FrameDriver::Step(0.1f);
  EXPECT_EQ(GameStateMgr::Instance().curState, GameState::Loading);
  GameStateMgr::Instance().startUpDone = true;
  eng::FrameDriver::Step(0.1f);
  EXPECT_EQ(GameStateMgr::Instance().curState, GameState::Main);
}

TEST_F(LaunchTest, PauseFocusAndQuitRequestSaves) {
  Create();
  // Main is reached in frame 10, counting from 0, so twelve steps end in frame 11, just after the
  // switch.
  for (int frame = 0; frame < 12; ++frame) eng::FrameDriver::Step(0.1f);  // into the main state
  ASSERT_TRUE(OfflineMgr::Instance().hasInit);
  struct Case {
    const char* what;
    std::function<void()> notify;
    int saves;
    std::vector<bool> offline;  // what the offline tracker is told: true stores, false measures
  };
  const Case cases[] = {
      {"paused", [] { eng::FrameDriver::Pause(true); }, 1, {}},
      {"resumed", [] { eng::FrameDriver::Pause(false); }, 0, {}},
      {"focus lost", [] { eng::FrameDriver::Focus(false); }, 1, {true}},
      {"focus regained", [] { eng::FrameDriver::Focus(true); }, 0, {false}},
      {"paused and focus lost together", [] { eng::FrameDriver::Pause(true); eng::FrameDriver::Focus(false); }, 2, {true}},
      {"quit", [] { eng::FrameDriver::Quit(); }, 1, {true}},
  };
  // The cases share one world and run in order, so "resumed" follows "paused" and "focus regained"
  // follows "focus lost".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A marker that both storing and measuring replace. Focus lost changes it without an OffTime
    // line, focus regained changes it and logs one such line, and a pause alone leaves it at "1".
    LocalSave::SetString("OfflineDate", "1");
    eng::log::LogCapture log;
    saves.count = 0;
    c.notify();
    EXPECT_EQ(saves.count, c.saves);
    EXPECT_EQ(LocalSave::GetString("OfflineDate", "") != "1", !c.offline.empty());
    const auto measured = std::count_if(log.Entries().begin(), log.Entries().end(),
                                        [](const auto& e) { return e.message.starts_with("OffTime :"); });
    EXPECT_EQ(measured, std::count(c.offline.begin(), c.offline.end(), false));
  }
}

TEST_F(LaunchTest, StateSwitchReportsRepeatsAndUnknownValues) {
  eng::log::LogCapture log;
  GameStateMgr& gs = GameStateMgr::Instance();
  gs.SwitchState(GameState::None);
  EXPECT_EQ(log.Messages(eng::log::Level::Error), (std::vector<std::string>{"The Same State, Please Check Code"}));
  log.Clear();
  // A value outside the enum is reported but still taken over: 7 becomes the current state and
  // None the previous one.
  gs.SwitchState(static_cast<GameState>(7));
  EXPECT_EQ(log.Messages(eng::log::Level::Error), (std::vector<std::string>{"Undefined:7"}));
  EXPECT_EQ(gs.curState, static_cast<GameState>(7));
  EXPECT_EQ(gs.PreState(), GameState::None);
  // Loading twice: the error, the window closed with its group and opened again.
  log.Clear();
  gs.SwitchState(GameState::Loading);
  gs.SwitchState(GameState::Loading);
  EXPECT_EQ(log.Count("The Same State, Please Check Code"), 1u);
  EXPECT_TRUE(WindowMgr::Instance().IsOpen("LoadingWindow"));
  EXPECT_EQ(WindowMgr::Instance().openList().size(), 1u);
}

TEST_F(LaunchTest, WindowLookUpFailuresAreRemembered) {
  eng::log::LogCapture log;
  WindowMgr::Instance().OpenWindow("NoSuchWindow");
  WindowMgr::Instance().CloseWindow("NoSuchWindow");
  WindowMgr::Instance().OpenWindow("NoBehaviour");
  // Six errors from three calls: the first open gives three, the close finds the failure
  // remembered and gives only the last of them again, and the window without a behaviour gives
  // two.
  EXPECT_EQ(log.Messages(eng::log::Level::Error),
            (std::vector<std::string>{"Failed UIPrb_Local from ui/Win_NoSuchWindow", "无法获得窗口NoSuchWindow资源！",
                                      "open window fail window is null NoSuchWindow", "open window fail window is null NoSuchWindow",
                                      "预制上没有挂对应的脚本:NoBehaviour", "open window fail window is null NoBehaviour"}));
  EXPECT_EQ(LocalAssetMgr::Instance().templateLoads(), 1);  // each template read once only
}

}  // namespace
}  // namespace cw
