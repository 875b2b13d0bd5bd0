// The game session: the start-up order it hands Launch, and sessions run one after another in
// one process ending exactly as a fresh process would.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/Script.hpp"
#include "core/GameStateMgr.hpp"
#include "core/LocalAssetMgr.hpp"
#include "game/Launch.hpp"
#include "core/LocalSave.hpp"
#include "core/SaveTransfer.hpp"
#include "core/Send.hpp"
#include "game/GameSession.hpp"
#include "game/LaunchOrder.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"
#include "platform/window/WindowHost.hpp"
#include "ui/Finger.hpp"
#include "ui/WindowMgr.hpp"

namespace cw {
namespace {

namespace fs = std::filesystem;

std::vector<std::string_view> Names(std::span<const LaunchStep> steps) {
  std::vector<std::string_view> names;
  for (const LaunchStep& s : steps) names.push_back(s.name);
  return names;
}

TEST(LaunchOrder, FollowsTheGameStartUpAndFrameOrder) {
  // The game's manager start-up and per-frame order, as designed.
  const std::vector<std::string_view> init = {
      "ObjectPool.Init",   "BattleMgr.Init",           "CurrencyMgr.Init",          "FacilityMgr.Init",
      "CarMgr.Init",       "ADRewardMgr.Init",         "RewardCharacters.Init",     "CameraMgr.Init",
      "CarViewMgr.Init",
      "FacilityViewMgr.InitData", "FacilityViewMgr.InitMsg", "WorkerMgr.Init", "ParkViewMgr.Init",
      // Not in the design as steps of their own: the reward characters (the reward timers
      // started them), the large-text switch before the windows lay out, and the game's
      // sounds, which only listen, after every manager.
      "TextSettings.Apply", "SoundCues.Init",
      // Nor the templates read ahead, one a frame, so none is parsed in the frame that needs it.
      "LocalAssetMgr.Prefetch"};
  // The camera first (not in the design either): a turned screen is framed before anything reads it.
  const std::vector<std::string_view> frame = {"CameraMgr.Update", "FacilityMgr.Update", "WorkerMgr.Update", "FacilityViewMgr.Update",
                                               "ADRewardMgr.Update", "RewardCharacters.Update", "OfflineMgr.Update",
                                               "CarViewMgr.Update", "LocalAssetMgr.PrefetchNext", "ObjectPool.PrewarmNext"};
  // Every step, each once, in exactly this order: a dropped or moved step fails here.
  EXPECT_EQ(Names(InitOrder()), init);
  EXPECT_EQ(Names(FrameOrder()), frame);
  EXPECT_EQ(MissingSteps(StartUpPlan()), "");
  EXPECT_FALSE(InitManagers({"CurrencyMgr", "NoSuchMgr"}));
}

// Templates are read ahead while the loading screen shows: once the main screen is up, the
// showcase window and every scene object come from memory (the showcase window's first open was
// a 2 ms frame).
TEST(TemplatePrefetch, NothingTheGameShowsByItselfIsParsedInPlay) {
  const fs::path dir = fs::temp_directory_path() / ("cw_prefetch_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  SessionConfig c;
  c.dataDir = dir;
  c.assets = CW_ASSETS_DIR;
  c.hostName = "headless";
  GameSession session(c);
  ASSERT_TRUE(session.Start());
  session.RunFrames(1.0f / 60.0f, 120);
  const int loads = LocalAssetMgr::Instance().templateLoads();
  for (const char* window : {"GameOverWindow", "FacilityWindow", "CarWindow", "AdsWindow"}) {
    WindowMgr::Instance().OpenWindow(window);
    session.RunFrames(1.0f / 60.0f, 2);
    WindowMgr::Instance().CloseWindow(window);
  }
  for (const char* templ : {"Zadazi/Zadazi2", "Worker/manager", "Worker/worker2", "Product/Paint", "Facility/MPaint"})
    EXPECT_NE(LocalAssetMgr::Instance().PrefabTemplate(templ), nullptr) << templ;
  EXPECT_EQ(LocalAssetMgr::Instance().templateLoads(), loads);
  session.Quit();
  session.Shutdown();
  fs::remove_all(dir);
}

// A slow phone's first seconds (20 frames a second): the main screen is up while templates are
// still read ahead, and a finger's press on the Facilities button, held over a frame that reads
// one, must still open the facility window (a template with a canvas once dropped the press).
TEST(TemplatePrefetch, ATapOnFacilitiesWhileTemplatesAreReadOpensTheWindow) {
  const fs::path dir = fs::temp_directory_path() / ("cw_prefetch_tap_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  SessionConfig c;
  c.dataDir = dir;
  c.assets = CW_ASSETS_DIR;
  c.hostName = "headless";
  GameSession session(c);
  ASSERT_TRUE(session.Start());
  constexpr float kDt = 1.0f / 20.0f;
  int frame = 0;
  for (; frame < 200 && !WindowMgr::Instance().IsOpen("MainWindow"); ++frame) session.Step(kDt);
  ASSERT_TRUE(WindowMgr::Instance().IsOpen("MainWindow"));
  const int loadsBefore = LocalAssetMgr::Instance().templateLoads();
  for (int tap = 0; tap < 6; ++tap, frame += 9) {
    eng::UiSystem::Update(false);
    std::string error;
    const eng::Node* button = finger::FindUiPath("Win_MainWindow/Root/Button/BtnFac", &error);
    ASSERT_NE(button, nullptr) << error;
    const glm::vec2 at = button->GetComponent<eng::RectTransform>()->ScreenCenter();
    eng::PointerRouter::Dispatch({eng::PointerPhase::Press, at});
    session.Step(kDt);
    session.Step(kDt);
    eng::PointerRouter::Dispatch({eng::PointerPhase::Release, at});
    session.Step(kDt);
    EXPECT_TRUE(WindowMgr::Instance().IsOpen("FacilityWindow")) << "tap " << tap << ", pressed at frame " << frame;
    WindowMgr::Instance().CloseWindow("FacilityWindow");
    for (int i = 0; i < 6; ++i) session.Step(kDt);
  }
  // The taps fell while templates were read.
  EXPECT_GT(LocalAssetMgr::Instance().templateLoads(), loadsBefore + 20);
  session.Quit();
  session.Shutdown();
  fs::remove_all(dir);
}

class GameSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("cw_session_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string Export(const fs::path& dataDir) {
    EXPECT_TRUE(LocalSave::Open(dataDir / LocalSave::kFileName));
    std::string text = ExportSaveJson();
    LocalSave::Close();
    return text;
  }
  // One scripted headless run in this process, as `carworks --headless` plays it.
  static void PlayInProcess(const fs::path& dataDir, std::uint64_t seed, double clock, std::int64_t frames) {
    SessionConfig c;
    c.dataDir = dataDir;
    c.assets = CW_ASSETS_DIR;
    c.seed = seed;
    c.clockStart = clock;
    c.hostName = "headless";
    GameSession session(c);
    std::string error;
    auto script = LoadScript(kScript, &error);
    ASSERT_TRUE(script) << error;
    ScriptPlayer player(std::move(*script), session);
    player.Attach(session);
    ASSERT_TRUE(session.Start());
    session.RunFrames(1.0f / 60.0f, frames);
    session.Quit();
    session.Shutdown();
    EXPECT_FALSE(session.running());
  }
  int RunCarworks(const std::string& args) {
    const std::string cmd = std::string(CW_CARWORKS_EXE) + " " + args + " >" + (dir_ / "out.txt").string() + " 2>" +
                            (dir_ / "err.txt").string();
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static constexpr const char* kScript = CW_TEST_DATA_DIR "/scripts/session.jsonl";
  fs::path dir_;
};

TEST_F(GameSessionTest, ASecondSessionEndsAsInAFreshProcess) {
  eng::log::SetStderrEnabled(false);
  // The first session leaves everything behind that a careless reset would carry over: built
  // facilities, a queue, routines, analytics, another seed and clock.
  PlayInProcess(dir_ / "first", 11, 1700000000.0, 1800);
  PlayInProcess(dir_ / "second", 23, 1800000000.0, 1800);
  eng::log::SetStderrEnabled(true);

  ASSERT_EQ(RunCarworks("--headless --frames 1800 --seed 23 --clock 1800000000 --script " + std::string(kScript) +
                        " --data-dir " + (dir_ / "fresh").string()),
            0)
      << Read(dir_ / "err.txt");
  const std::string fresh = Export(dir_ / "fresh");
  const std::string second = Export(dir_ / "second");
  EXPECT_EQ(second, fresh);
  EXPECT_NE(fresh.find("\"FACILITY_LEVEL_1003\": 1"), std::string::npos) << fresh;  // the script really played
  EXPECT_EQ(Read(dir_ / "second" / "analytics.jsonl"), Read(dir_ / "fresh" / "analytics.jsonl"));
  EXPECT_FALSE(Read(dir_ / "fresh" / "analytics.jsonl").empty());
  // The first session's store was closed and kept its own progress.
  EXPECT_NE(Export(dir_ / "first").find("\"FACILITY_LEVEL_1003\": 1"), std::string::npos);
}

TEST_F(GameSessionTest, QuitGoesOutOnceAndFrameEndHooksRunInOrder) {
  SessionConfig c;
  c.save = SaveBackend::Memory;
  c.analytics = AnalyticsSink::None;
  c.logFile = false;
  c.assets = CW_ASSETS_DIR;
  GameSession session(c);
  std::vector<std::string> calls;
  session.AddFrameEndHook([&](GameSession& s) { calls.push_back("a" + std::to_string(s.frames())); });
  session.AddFrameEndHook([&](GameSession& s) { calls.push_back("b" + std::to_string(s.frames())); });
  ASSERT_TRUE(session.Start());
  EXPECT_EQ(session.RunFrames(0.25f, 3), 3);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a2", "b2", "a3", "b3"}));
  EXPECT_TRUE(GameStateMgr::Instance().startUpDone);
  EXPECT_DOUBLE_EQ(session.gameSeconds(), 0.75);
  session.Quit();
  session.Quit();
  EXPECT_TRUE(session.quitSent());
  EXPECT_EQ(session.RunFrames(0.25f, 3), 0);  // nothing runs after the app has quit
  session.Shutdown();
}

struct SaveRequests {
  int count = 0;
  void On(Payload) { ++count; }
};

TEST_F(GameSessionTest, AMinimisedWindowAsksForTheSaveThroughTheSession) {
  SessionConfig c;
  c.save = SaveBackend::Memory;
  c.analytics = AnalyticsSink::None;
  c.logFile = false;
  c.assets = CW_ASSETS_DIR;
  GameSession session(c);
  ASSERT_TRUE(session.Start());
  session.Step(1.0f / 60.0f);  // start-up
  SaveRequests saves;
  Send::RegisterMsg(SendType::TrySaveData, BroadcastCallBack::Of<&SaveRequests::On>(&saves));
  eng::WindowHost host;  // never opened: window events are fed by hand, as the window system would
  host.SetFrameSink(session);
  host.OnIconified(true);  // focus lost, then paused: one request each
  EXPECT_EQ(saves.count, 2);
  host.OnIconified(false);  // resumed, focus back: nothing to save
  EXPECT_EQ(saves.count, 2);
  session.Quit();
  session.Quit();
  EXPECT_EQ(saves.count, 3);
  Send::UnregisterMsg(SendType::TrySaveData, BroadcastCallBack::Of<&SaveRequests::On>(&saves));
  session.Shutdown();
}

}  // namespace
}  // namespace cw
