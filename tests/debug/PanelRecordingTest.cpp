// A session played with the debug panel and recorded (--record behind the panel's time controls)
// holds the panel's actions, and replays to the same save: the commands at the moments they ran,
// and the frames the time controls let through (held, one frame, eightfold).
#include <gtest/gtest.h>

#include <string>

#include "TempDir.hpp"
#include "ProcessRun.hpp"
#include "app/Recorder.hpp"
#include "app/Replay.hpp"
#include "app/Script.hpp"
#include "core/SaveTransfer.hpp"
#include "debug/DebugTools.hpp"
#include "game/GameSession.hpp"
#include "game/World.hpp"
#include "platform/log/Log.hpp"

namespace cw::panel {
namespace {

namespace fs = std::filesystem;

SessionConfig ConfigIn(const fs::path& dataDir) {
  SessionConfig c;
  c.dataDir = dataDir;
  c.assets = CW_ASSETS_DIR;
  c.logFile = false;
  c.analytics = AnalyticsSink::None;
  c.hostName = "panel recording test";
  return c;
}

TEST(PanelRecording, ARecordingMadeWithThePanelReplaysToTheSameSave) {
  eng::log::SetStderrEnabled(false);
  cwtest::TempDir dir("panel_record");
  const fs::path file = dir.path() / "session.jsonl";
  std::string played;
  {
    SessionConfig config = ConfigIn(dir.path() / "recorded");
    PrepareForRecording(config);
    GameSession session(config);
    SessionRecorder recorder(session, file);
    ASSERT_TRUE(session.Start());
    std::string error;
    ASSERT_TRUE(recorder.Begin(&error)) << error;
    DebugTools tools(session, recorder, {});
    TimeControl& time = tools.time();
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) tools.frames().Step(1.0f / 60.0f);
    };
    frames(90);  // past the loading window
    CommandArgs glass;
    glass.facility = 1001;
    glass.count = 15;
    tools.actions().Run(Command::UnlockAllFacility, {});
    frames(30);
    time.SetSpeed(8);
    frames(20);
    time.SetSpeed(1);
    tools.actions().Run(Command::AddStock, glass);
    time.SetHeld(true);
    frames(10);
    time.StepOnce();
    frames(3);
    tools.actions().Run(Command::CheatRewardADShow, {});
    time.SetHeld(false);
    frames(40);
    tools.actions().Run(Command::AddAdsResources, {});
    frames(60);
    tools.frames().Quit();  // as the host ends its run: the recording gets its Expect steps
    played = ExportSaveJson();
    session.Shutdown();
  }
  const std::string text = cwtest::ReadFile(file);
  for (const char* action : {"\"UnlockAllFacility\"", "\"AddStock\"", "\"CheatRewardADShow\"", "\"AddAdsResources\""})
    EXPECT_NE(text.find(action), std::string::npos) << action << " is not in the recording";

  const auto header = ReadRecordingHeader(file.string());
  ASSERT_TRUE(header);
  ASSERT_EQ(ReplayRefusal(*header, CW_ASSETS_DIR), "");
  SessionConfig config = ConfigIn(dir.path() / "replayed");
  ApplyRecordingSettings(*header, config);
  GameSession session(config);
  session.Start();
  Replay replay(file.string(), *header, session);
  std::string refusal;
  ASSERT_TRUE(replay.CheckStart(&refusal)) << refusal;
  EXPECT_TRUE(replay.Run()) << replay.failure();
  session.Quit();
  EXPECT_EQ(ExportSaveJson(), played);
  session.Shutdown();
  ResetWorld();
  eng::log::SetStderrEnabled(true);
}

}  // namespace
}  // namespace cw::panel
