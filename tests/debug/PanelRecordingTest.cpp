// A session played with the debug panel and recorded (--record behind the panel's time controls)
// holds the panel's actions, and replays to the same save: the commands at the moments they ran,
// and the frames the time controls let through (held, one frame, eightfold).
#include <gtest/gtest.h>

#include <string>

#include "ProcessRun.hpp"
#include "RecordedSession.hpp"
#include "TempDir.hpp"
#include "debug/DebugTools.hpp"
#include "game/World.hpp"
#include "platform/log/Log.hpp"

namespace cw::panel {
namespace {

namespace fs = std::filesystem;

TEST(PanelRecording, ARecordingMadeWithThePanelReplaysToTheSameSave) {
  eng::log::SetStderrEnabled(false);
  cwtest::TempDir dir("panel_record");
  const fs::path file = dir.path() / "session.jsonl";
  std::string played;
  {
    cwtest::RecordedSession recorded(dir.path() / "recorded", file, "panel recording test");
    std::string error;
    ASSERT_TRUE(recorded.Begin(&error)) << error;
    DebugTools tools(recorded.session(), recorded.recorder(), {});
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
    played = recorded.Finish(&tools.frames());  // the host's quit, through the time controls
  }
  const std::string text = cwtest::ReadFile(file);
  for (const char* action : {"\"UnlockAllFacility\"", "\"AddStock\"", "\"CheatRewardADShow\"", "\"AddAdsResources\""})
    EXPECT_NE(text.find(action), std::string::npos) << action << " is not in the recording";

  const cwtest::Replayed replayed = cwtest::ReplayRecording(file, CW_ASSETS_DIR, dir.path() / "replayed", "panel recording test");
  ASSERT_EQ(replayed.refusal, "");
  EXPECT_TRUE(replayed.played) << replayed.failure;
  EXPECT_EQ(replayed.save, played);
  ResetWorld();
  eng::log::SetStderrEnabled(true);
}

}  // namespace
}  // namespace cw::panel
