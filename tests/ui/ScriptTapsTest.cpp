// Scripts play the shipped game with the finger's other two aims, reference-screen pixels and scene
// objects through the camera, and take window screenshots.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Script.hpp"
#include "core/GameStateMgr.hpp"
#include "game/Launch.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/gfx/Bitmap.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/host/FrameSink.hpp"
#include "platform/scene/Node.hpp"
#include "rewards/ADRewardMgr.hpp"
#include "workers/RewardCharacters.hpp"
#include "rewards/RewardTestSupport.hpp"
#include "workers/WorkerRewardView.hpp"
#include "ui/AdsWindow.hpp"
#include "ui/WindowMgr.hpp"
#include "workers/WorkerMgr.hpp"

namespace cw {
namespace {

namespace fs = std::filesystem;

// Runs the game in-process at a fixed step: SetUp brings a new world to the main screen, Script
// turns JSON lines into a player, and Play moves the clock, the engine and the script forward
// together. A test then checks both Done(), that the script came to its end, and failure(), that
// it reported no error.
class ScriptTapsTest : public ::testing::Test {
 protected:
  // A test may call this again mid-run to get a new game; ResetWorld comes first so that the
  // launch never lands on top of an earlier world.
  void SetUp() override {
    ResetWorld();
    eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
    eng::Scene::Current().CreateNode("Launch").AddComponent<Launch>();
    Play(3.0);  // past the loading screen
    ASSERT_EQ(GameStateMgr::Instance().curState, GameState::Main);
  }
  void TearDown() override { ResetWorld(); }
  /// Game frames of 1/30 s; the script, when there is one, plays at the end of each.
  void Play(double seconds, ScriptPlayer* script = nullptr) {
    constexpr float dt = 1.0f / 30.0f;
    // The 0.5 rounds to the nearest frame. As a float, dt is slightly more than 1/30, so 3.0 / dt
    // falls just under 90 and would be cut to 89, and a call for 1.0 / 30.0 seconds would play no
    // frame at all.
    for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i) {
      // Moved before the step, so that the frame already sees its own time.
      clock_.now += dt;
      eng::FrameDriver::Step(dt);
      scriptTime_ += dt;
      // scriptTime_ also counts the frames SetUp played, so a script's first update comes at about
      // 3.03 s, not at zero.
      if (script) script->Update(scriptTime_);
    }
  }
  static ScriptPlayer Script(const std::string& text) {
    std::string error;
    auto script = ParseScript(text, "taps.jsonl", &error);
    // An ASSERT cannot be used in a function that returns a value, so a parse error is recorded
    // here and an empty script stands in, which keeps the null result from being dereferenced.
    EXPECT_TRUE(script) << error;
    return ScriptPlayer(script ? std::move(*script) : cw::Script{}, eng::EngineFrames());
  }

  // As a member it is built before SetUp runs, so the launch already happens under this clock.
  cwtest::ManualClock clock_{1'800'000'000.0};
  double scriptTime_ = 0.0;
};

TEST_F(ScriptTapsTest, ScreenTapsLandOnTheControlsAtThoseReferencePixels) {
  // The facility button, then the first row's build button, where a 1080 x 1920 layout puts them.
  ScriptPlayer script = Script(
      R"({"at": 0, "do": "Tap", "screen": [320, 1730]})"
      "\n"
      R"({"at": 0, "do": "Wait", "seconds": 0.5})"
      "\n"
      R"({"at": 0, "do": "Tap", "screen": [800, 786]})"
      "\n"
      R"({"at": 0, "do": "Expect", "key": "FACILITY_STATE_1002", "equals": 1})");
  // Thirty frames: the half-second wait takes about fifteen and the rest leave room for the taps
  // and the check.
  Play(1.0, &script);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(script.failure(), "");
}

// The first build ends the first-build guide however it is ordered: the row button tapped, or
// the player's operation that a script step (and a simulated player) calls with no window open.
TEST_F(ScriptTapsTest, TheFirstBuildEndsTheGuideWhoeverOrdersIt) {
  const std::pair<const char*, std::string> orders[] = {
      {"tapped", R"({"at": 0, "do": "Tap", "screen": [320, 1730]})"
                 "\n"
                 R"({"at": 0, "do": "Wait", "seconds": 0.5})"
                 "\n"
                 R"({"at": 0, "do": "Tap", "screen": [800, 786]})"},
      {"scripted", R"({"at": 0, "do": "StartBuild", "facility": 1002})"},
  };
  for (const auto& [how, steps] : orders) {
    SCOPED_TRACE(how);
    // The first round's build ends the guide, so each round needs a new game. A failed ASSERT
    // inside SetUp returns from SetUp alone; the check below stops the test.
    SetUp();
    ASSERT_TRUE(WorkerMgr::Instance().isOnGuide());
    ScriptPlayer script = Script(steps + "\n" + R"({"at": 0, "do": "Expect", "key": "FACILITY_STATE_1002", "equals": 1})" +
                                 "\n" + R"({"at": 0, "do": "Expect", "key": "Guide", "equals": false})");
    Play(1.0, &script);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.failure(), "");
    EXPECT_FALSE(WorkerMgr::Instance().isOnGuide());
  }
}

TEST_F(ScriptTapsTest, ANodeTapReachesTheRewardWorkerThroughTheCamera) {
  RewardCharacters& chars = RewardCharacters::Instance();
  // Steps one frame at a time for up to 3600 frames, 120 s of game time, and stops at the first
  // frame that finds the worker idle. Worker() may be null until then, hence the test before each
  // use.
  for (int i = 0; i < 30 * 120 && !(chars.Worker() && chars.Worker()->State() == WorkerState::Idle); ++i) Play(1.0 / 30.0);
  ASSERT_TRUE(chars.Worker() && chars.Worker()->State() == WorkerState::Idle) << "the extra worker never stood waiting";
  const std::string path = chars.Worker()->Body().Node()->PathFromRoot();
  ScriptPlayer script = Script(R"({"at": 0, "do": "Tap", "node": ")" + path + R"("})");
  Play(0.5, &script);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(script.failure(), "");
  EXPECT_TRUE(AdsWindow::IsShowing(ADRewardType::CarWorker)) << path;
}

// --- the executable -----------------------------------------------------------------------------

std::string Read(const fs::path& p) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ScriptScreenshot, TheWindowWritesTheFrameAndHeadlessSkipsIt) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("cw_shot_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Inside the folder --output-dir names; the folder on the way is made for it.
  const fs::path shot = dir / "out" / "made" / "main.png";
  // The temporary stream closes at the end of this statement, so the script is fully on disk
  // before the executable starts. Quit stands after the screenshot despite its earlier time: the
  // steps must play in file order.
  std::ofstream(dir / "shot.jsonl") << R"({"at": 1.5, "do": "Screenshot", "file": "made/main.png"})" << "\n"
                                    << R"({"at": 0, "do": "Quit"})" << "\n";
  struct Case {
    const char* mode;
    bool window;
  };
  // Headless goes first because both runs name the same picture: after the window run, the check
  // that no file exists would fail.
  for (const Case c : {Case{"--headless", false}, Case{"", true}}) {
    SCOPED_TRACE(c.window ? "window" : "headless");
    // The skip leaves the whole test, but by then the headless round has been checked.
    if (c.window && !std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run under xvfb-run (tools/test.sh does)";
    // Saves and output go under the temporary folder, away from the user's own game data.
    const std::string cmd = "XDG_DATA_HOME=" + (dir / "xdg").string() + " " + CW_CARWORKS_EXE + " " + c.mode +
                            " --script " + (dir / "shot.jsonl").string() + " --data-dir " + (dir / "data").string() + " --output-dir " + (dir / "out").string() +
                            " >" + (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string();
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read(dir / "err.txt");
    if (!c.window) {
      EXPECT_FALSE(fs::exists(shot));
      EXPECT_NE(Read(dir / "err.txt").find("screenshot made/main.png skipped (no window)"), std::string::npos)
          << Read(dir / "err.txt");
      continue;
    }
    const auto png = eng::Bitmap::LoadPng(shot);
    ASSERT_TRUE(png) << "no picture at " << shot;
    // The cast avoids integer division, which would give 0 for an upright picture; 450 x 800 gives
    // 0.5625.
    EXPECT_NEAR(static_cast<double>(png->width) / png->height, 9.0 / 16.0, 0.01);
    // The main screen, not a blank frame: the facility button's green shows.
    int green = 0;
    for (int y = 0; y < png->height; ++y)
      for (int x = 0; x < png->width; ++x) {
        const std::uint8_t* p = png->At(x, y);
        green += p[0] < 60 && p[1] > 170 && p[2] < 60;
      }
    // More than half a percent of the picture must be green: for 450 x 800, over 1800 of 360,000
    // pixels.
    EXPECT_GT(green, png->width * png->height / 200);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace cw
