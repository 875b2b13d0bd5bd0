// A session recorded where the host hands the game its input, then replayed headless: the same
// save byte for byte, or a refusal or a failure that says why it cannot be.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "../ProcessRun.hpp"
#include "../RecordedSession.hpp"
#include "../TempDir.hpp"
#include "app/Recorder.hpp"
#include "app/Replay.hpp"
#include "app/Script.hpp"
#include "core/SaveTransfer.hpp"
#include "game/GameSession.hpp"
#include "game/World.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/input/ActionRecorder.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/log/Log.hpp"
#include "platform/time/Time.hpp"
#include "platform/scene/Node.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"
#include "platform/window/WindowHost.hpp"
#include "player/DebugOps.hpp"
#include "refdata/RefFacilityData.hpp"
#include "ui/Finger.hpp"

namespace fs = std::filesystem;
using namespace cw;

namespace {

SessionConfig ConfigIn(const fs::path& dataDir) { return cwtest::SessionIn(dataDir, "test"); }

// Where a press on the interface control at `path` lands, in screen pixels.
glm::vec2 CentreOf(std::string_view path) {
  eng::UiSystem::Update(false);
  std::string error;
  const eng::Node* node = finger::FindUiPath(path, &error);
  const auto* rect = node ? node->GetComponent<eng::RectTransform>() : nullptr;
  EXPECT_TRUE(rect && rect->laidOut()) << path << " " << error;
  return rect ? rect->ScreenCenter() : glm::vec2(0.0f);
}

// What a host hands the game, whichever host it is.
struct HostInput {
  std::function<void(float)> frame;
  std::function<void(const eng::PointerEvent&)> pointer;
  std::function<void()> back;
  std::function<void(bool)> focus;
};

// A player's first minute: opens the facility window, starts the first build with a press that
// wanders a little before it lifts, leaves the game and comes back, opens the window again and
// closes it with the back key, while the host's frames come unevenly as measured ones do. A debug
// tool's action is noted on the way, as the debug panel does.
void PlayFirstMinute(const HostInput& in) {
  int n = 0;
  const auto play = [&](double seconds) {
    for (double t = 0.0; t < seconds; ++n) {
      const float dt = 1.0f / 30.0f + 0.006f * static_cast<float>(std::sin(n * 0.7));
      in.frame(dt);
      t += dt;
    }
  };
  const auto tap = [&](std::string_view path, glm::vec2 wander = {0.0f, 0.0f}) {
    const glm::vec2 at = CentreOf(path);
    in.pointer({eng::PointerPhase::Press, at});
    play(0.05);
    if (wander != glm::vec2(0.0f)) in.pointer({eng::PointerPhase::Move, at + wander});
    play(0.05);
    in.pointer({eng::PointerPhase::Release, at + wander});
  };
  const std::string facilityButton = "Win_MainWindow/Root/Button/BtnFac";
  play(1.5);
  tap(facilityButton);
  play(0.6);
  tap("Win_FacilityWindow/Root/Scroll View/Viewport/Content/FacilityItem[0]/build button", {1.5f, -1.0f});
  play(20.0);
  in.focus(false);
  play(2.0);
  in.focus(true);
  // A debug tool's fast-forward, for a moment.
  eng::Time::timeScale = 4.0f;
  play(1.0);
  eng::Time::timeScale = 1.0f;
  debug::AddStock(1001, 3);
  eng::recording::NoteAction(R"({"do": "AddStock", "facility": 1001, "count": 3})");
  tap(facilityButton);
  play(0.6);
  in.back();
  play(15.0);
}

struct Recorded {
  fs::path file;
  std::string save;  // the export once the recorded session had quit
};

void AnotherSave(const fs::path& dataDir);

// Records PlayFirstMinute handed over by `host` (null: headless, straight to the recorder), in a
// new game or (`playedBefore`) one played for a while already.
Recorded RecordSession(const fs::path& dir, eng::WindowHost* window, bool playedBefore = false) {
  if (playedBefore) AnotherSave(dir / "recorded");
  Recorded out{dir / "session.jsonl", {}};
  cwtest::RecordedSession recorded(dir / "recorded", out.file, "test");
  std::string error;
  EXPECT_TRUE(recorded.Begin(&error)) << error;
  SessionRecorder& recorder = recorded.recorder();
  HostInput in;
  if (window) {
    window->SetFrameSink(recorder);
    in = {[window](float dt) { window->Frame(dt); }, [window](const eng::PointerEvent& e) { window->OnPointer(e); },
          [window] { window->OnKey(eng::WindowHost::Key::Escape, {}); }, [window](bool f) { window->OnFocused(f); }};
  } else {
    in = {[&](float dt) { recorder.Step(dt); }, [&](const eng::PointerEvent& e) { recorder.Pointer(e); }, [&] { recorder.Back(); },
          [&](bool f) { recorder.Focus(f); }};
  }
  PlayFirstMinute(in);
  out.save = recorded.Finish();
  if (window) window->SetFrameSink(eng::EngineFrames());
  return out;
}

class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::log::SetStderrEnabled(false); }
  void TearDown() override {
    ResetWorld();
    eng::log::SetStderrEnabled(true);
  }
  cwtest::TempDir dir{"replay"};
};

// The shipped assets copied, with one number of a design table changed.
fs::path ChangedTables(const fs::path& caseDir) {
  const fs::path assets = caseDir / "assets";
  fs::copy(CW_ASSETS_DIR, assets, fs::copy_options::recursive);
  std::string table = cwtest::ReadFile(assets / "refdata" / "carpart.txt");
  const std::size_t at = table.find("1001\tChassis\tMetalPiece\t10");
  EXPECT_NE(at, std::string::npos);
  table.replace(at, 27, "1001\tChassis\tMetalPiece\t11");
  cwtest::WriteFile(assets / "refdata" / "carpart.txt", table);
  return assets;
}

// A data folder that already holds a game: not the save the recording began from.
void AnotherSave(const fs::path& dataDir) {
  GameSession other(ConfigIn(dataDir));
  other.Start();
  for (int i = 0; i < 30; ++i) other.Step(1.0f / 30.0f);
  other.Quit();
  other.Shutdown();
}

TEST_F(ReplayTest, ARecordedSessionReplaysHeadlessToTheSameSaveOrSaysWhyNot) {
  // A rule changed on purpose: every device works twice as fast as its table says.
  bool faster = false;
  const auto fasterDevices = [&faster] {
    if (faster || RefFacilityData::cacheMap.size() == 0) return;
    for (const auto& [index, row] : RefFacilityData::cacheMap) row->CreateTime *= 0.5f;
    faster = true;
  };
  struct Case {
    const char* name;
    bool inWindow;        // recorded in the window, else headless
    bool replayInWindow;  // replayed in the window, else headless
    bool playedBefore;    // recorded in a game played before, replayed into an empty folder
    std::function<fs::path(const fs::path&)> assets;    // the replay's; unset: the shipped ones
    std::function<void(const fs::path&)> replayFolder;  // fills the replay's data folder first
    std::function<void()> change;                       // after every replayed frame
    const char* refusal;  // part of the reason the replay is refused, or empty
    const char* failure;  // part of the failure, or empty: the recorded save, byte for byte
  } cases[] = {
      {"recorded in the window", true, false, false, {}, {}, {}, "", ""},
      {"recorded headless, replayed in the window", false, true, false, {}, {}, {}, "", ""},
      {"recorded in a game played before", false, false, true, {}, {}, {}, "", ""},
      {"changed tables", false, false, false, ChangedTables, {}, {}, "it was recorded with other design tables (fingerprint ", ""},
      {"another save", false, false, false, {}, AnotherSave, {}, "the recorded session began from another save (0 keys", ""},
      {"a rule changed", false, false, false, {}, {}, fasterDevices, "", "the replay differs from the recording: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    faster = false;
    const fs::path caseDir = dir.path() / c.name;
    std::optional<eng::WindowHost> window;
    if (c.inWindow || c.replayInWindow) {
      window.emplace();
      eng::WindowConfig wc;
      wc.width = 540;
      wc.height = 960;
      wc.visible = false;
      if (!window->Open(wc)) GTEST_SKIP() << "no display: run under xvfb-run (tools/test.sh does)";
    }
    const Recorded recorded = RecordSession(caseDir, c.inWindow ? &*window : nullptr, c.playedBefore);
    const std::string text = cwtest::ReadFile(recorded.file);
    // The player's own input is in the recording, and so is the debug tool's action.
    for (const char* step : {"\"do\": \"Press\"", "\"do\": \"TimeScale\", \"scale\": 4", "\"do\": \"Move\"", "\"do\": \"Back\"", "\"do\": \"Focus\", \"focused\": false",
                             "\"do\": \"AddStock\"", "\"do\": \"Quit\"", "\"do\": \"Expect\""})
      EXPECT_NE(text.find(step), std::string::npos) << step;
    // The taps did what a save shows: the first build was started.
    EXPECT_NE(recorded.save.find("\"FACILITY_STATE_1002\""), std::string::npos) << recorded.save;

    const fs::path replayDir = caseDir / "replayed";
    if (c.replayFolder) c.replayFolder(replayDir);
    const fs::path assets = c.assets ? c.assets(caseDir) : fs::path(CW_ASSETS_DIR);
    const cwtest::Replayed replayed =
        cwtest::ReplayRecording(recorded.file, assets, replayDir, "test", c.change, c.replayInWindow ? &*window : nullptr);
    if (*c.refusal) {
      EXPECT_NE(replayed.refusal.find(c.refusal), std::string::npos) << replayed.refusal;
      EXPECT_FALSE(replayed.played);
    } else if (*c.failure) {
      EXPECT_EQ(replayed.refusal, "");
      EXPECT_FALSE(replayed.played);
      // The first key that differs, by name, with the recorded and the replayed value.
      EXPECT_NE(replayed.failure.find(c.failure), std::string::npos) << replayed.failure;
      EXPECT_NE(replayed.failure.find("expected \""), std::string::npos) << replayed.failure;
      EXPECT_NE(replayed.failure.find("; it holds "), std::string::npos) << replayed.failure;
    } else {
      EXPECT_EQ(replayed.refusal, "");
      EXPECT_TRUE(replayed.played) << replayed.failure;
      EXPECT_EQ(replayed.save, recorded.save);
    }
  }
}

}  // namespace

namespace {

// The commands: carworks --record writes the recording, carworks --headless --script replays it.
TEST_F(ReplayTest, TheCommandLineRecordsReplaysAndRefusesWithTheReason) {
  const fs::path& d = dir.path();
  const auto run = [&](const std::string& args) { return cwtest::RunCommand(std::string(CW_CARWORKS_EXE) + " --log-level error " + args, d); };
  const auto err = [&] { return cwtest::ReadFile(d / "err.txt"); };
  const auto exported = [&](const fs::path& data) {
    EXPECT_EQ(run("save export --data-dir " + data.string()), 0);
    return cwtest::ReadFile(d / "out.txt");
  };
  const std::string rec = (d / "rec.jsonl").string();
  ASSERT_EQ(run("--headless --frames 240 --data-dir " + (d / "a").string() + " --record " + rec), 0) << err();
  ASSERT_EQ(run("--headless --script " + rec + " --data-dir " + (d / "b").string()), 0) << err();
  EXPECT_EQ(exported(d / "a"), exported(d / "b"));

  struct Refused {
    std::string args;
    const char* reason;
  } refused[] = {
      {"--headless --script " + rec + " --data-dir " + (d / "c").string() + " --assets " + ChangedTables(d).string(),
       "cannot be replayed: it was recorded with other design tables"},
      {"--headless --script " + rec + " --data-dir " + (d / "b").string(), "cannot be replayed: the recorded session began from another save"},
      {"--script " + rec + " --data-dir " + (d / "c").string() + " --assets " + (d / "assets").string(),
       "cannot be replayed: it was recorded with other design tables"},
      {"--headless --record " + (d / "x.jsonl").string() + " --script " + rec, "excludes"},
  };
  const std::string played = exported(d / "b");
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.args);
    EXPECT_EQ(run(r.args), 2);
    EXPECT_NE(err().find(r.reason), std::string::npos) << err();
  }
  // Refused replays leave every save as it was.
  EXPECT_FALSE(fs::exists(d / "c" / "save.db"));
  EXPECT_EQ(exported(d / "b"), played);
}

}  // namespace
