/*
 * Checks how script text becomes steps and how those steps are played against a simulated game.
 * The parsing tests hand ParseScript a text and a file name and compare the result or the exact
 * error, so wording and line numbers are held fixed too. The playing tests move the parsed steps
 * into a ScriptPlayer and feed it the time, either with one direct Update or frame by frame until
 * it reports a quit. Managers, save store, clock and random numbers are global, so the world is
 * reset before a script is played and again afterwards. The save store and the captured log show
 * what the steps did.
 */
#include <gtest/gtest.h>

#include "app/Script.hpp"
// The script player lives with the executable's sources, which the test targets do not link.
#include "economy/EconomyFixture.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/time/Time.hpp"
#include "player/PlayerOps.hpp"
#include "FakePorts.hpp"

namespace cwtest {
namespace {

TEST(ScriptParse, ErrorsNameFileAndLine) {
  struct Case {
    std::string text, error;
  };
  const Case cases[] = {
      {"{\"at\": 1, \"do\": \"Quit\"}\nnot json", "s.jsonl:2: not a JSON object"},
      {"{\"do\": \"Quit\"}", "s.jsonl:1: missing \"at\""},
      {"{\"at\": -1, \"do\": \"Quit\"}", "s.jsonl:1: \"at\" must be a number of seconds >= 0"},
      {"# comment\n\n{\"at\": 1, \"do\": \"Fly\"}", "s.jsonl:3: unknown action \"Fly\""},
      {"{\"at\": 1, \"do\": \"StartBuild\"}", "s.jsonl:1: missing \"facility\""},
      {"{\"at\": 1, \"do\": \"StartCarPart\", \"facility\": 1001}", "s.jsonl:1: missing \"part\""},
      {"{\"at\": 1, \"do\": \"Deliver\", \"facility\": 1003, \"currency\": \"Gold\", \"count\": 1}",
       "s.jsonl:1: unknown currency \"Gold\""},
      {"{\"at\": 1, \"do\": \"Deliver\", \"facility\": 1003, \"currency\": \"Glass\", \"count\": 0}",
       "s.jsonl:1: \"count\" must be at least 1"},
      {"{\"at\": 1, \"do\": \"Deliver\", \"facility\": \"1003\", \"currency\": \"Glass\", \"count\": 1}",
       "s.jsonl:1: \"facility\" must be a 32-bit integer"},
      {"{\"at\": 1, \"do\": \"Pause\", \"paused\": 1}", "s.jsonl:1: \"paused\" must be true or false"},
      {"{\"at\": 1, \"do\": \"WatchAd\"}", "s.jsonl:1: missing \"reward\" (an advertisement reward such as \"Manager\")"},
      {"{\"at\": 1, \"do\": \"WatchAd\", \"reward\": \"Gold\"}", "s.jsonl:1: unknown reward \"Gold\""},
      {"{\"at\": 1, \"do\": \"CollectOffline\", \"double\": \"yes\"}", "s.jsonl:1: \"double\" must be true or false"},
      // JSON reads it as an unsigned integer; it is no facility number for all that.
      {"{\"at\": 1, \"do\": \"StartBuild\", \"facility\": 18446744073709551615}", "s.jsonl:1: \"facility\" must be a 32-bit integer"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(cw::ParseScript(c.text, "s.jsonl", &error).has_value()) << c.text;
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  // A script that cannot be read has no line to blame, so the message carries the path alone.
  EXPECT_FALSE(cw::LoadScript("/nonexistent/x.jsonl", &error));
  EXPECT_EQ(error, "/nonexistent/x.jsonl: cannot read");
}

// Plain action lines are read in place, any other through the full JSON parser: a line must give
// the same step, or the same error, whichever reader takes it.
TEST(ScriptParse, ALineReadsTheSameThroughEitherReader) {
  // Sound and faulty lines are mixed, with values on both sides of the limits: -2147483648 and
  // 2147483647 fit 32 bits while 2147483648 does not, and 1000.0 is a number but not written as an
  // integer. A repeated member, such as the second "at" of the Quit line, must also be settled the
  // same way by both readers.
  const std::string lines[] = {
      R"({"at":0.25,"do":"Deliver","facility":1000,"currency":"Glass","count":1})",
      R"({"at": 7, "do": "DeliverCar", "part": 1002, "currency": "MetalPiece", "count": 2147483647})",
      R"({"at": 1e9, "do": "StartBuild", "facility": -2147483648})",
      R"({"at": 2, "do": "Pause", "paused": false})",
      R"({"at": 2, "do": "Focus", "focused": true})",
      R"({"at": 2, "do": "CollectOffline", "double": true})",
      R"({"at": 2, "do": "WatchAd", "reward": "Manager"})",
      R"({"at": 2, "do": "CheatCarComplete"})",
      R"({"at": 2, "do": "Quit", "at": 3})",
      R"({"at": 1000000001, "do": "Quit"})",
      R"({"at": null, "do": "Quit"})",
      R"({"at": 1, "do": 5})",
      R"({"at": 1, "do": "Fly"})",
      R"({"at": 1, "do": "StartBuild", "facility": 2147483648})",
      R"({"at": 1, "do": "StartBuild", "facility": 1000.0})",
      R"({"at": 1, "do": "Deliver", "facility": 1000, "currency": "Gold", "count": 1})",
      R"({"at": 1, "do": "Deliver", "facility": 1000, "currency": "Glass", "count": 0})",
      R"({"at": 1, "do": "Pause", "paused": null})",
      R"({"at": 1, "do": "WatchAd", "reward": "Gold"})",
  };
  // The nested form is the plain line without its last character plus one more member, so {"at":
  // 1, "do": 5} becomes {"at": 1, "do": 5, "note": [1]}. Each entry must therefore end in its
  // closing brace with nothing after it.
  for (const std::string& plain : lines) {
    // A nested member sends the line to the full parser.
    const std::string nested = plain.substr(0, plain.size() - 1) + R"(, "note": [1]})";
    std::string plainError, nestedError;
    const auto a = cw::ParseScript(plain, "s.jsonl", &plainError);
    const auto b = cw::ParseScript(nested, "s.jsonl", &nestedError);
    // Equal messages also show that the extra member is ignored, since a complaint about "note"
    // would make the two differ.
    EXPECT_EQ(plainError, nestedError) << plain;
    ASSERT_EQ(a.has_value(), b.has_value()) << plain;
    // Both readers refused the line. Their messages are already compared, and there is no step to
    // look at.
    if (!a) continue;
    const cw::ScriptStep& x = a->steps.at(0);
    const cw::ScriptStep& y = b->steps.at(0);
    // The line number is part of the comparison. A field added to ScriptStep is not covered until
    // it is named on both sides; the recorded input is left out of the tie.
    EXPECT_EQ(std::tie(x.at, x.action, x.target, x.currency, x.count, x.flag, x.reward, x.debugCode, x.line),
              std::tie(y.at, y.action, y.target, y.currency, y.count, y.flag, y.reward, y.debugCode, y.line))
        << plain;
  }
}

// The first case must parse; each of the others breaks one rule of recordings and must be refused
// with the line that breaks it.
TEST(ScriptParse, ARecordingHoldsOnlyWhatAReplayPlays) {
  const std::string header =
      R"({"at": 0, "do": "Recording", "version": "0.1.0", "assets": "a", "tables": "t", "seed": 1, "clock": 0, )"
      R"("ads": "available", "screen": [540, 960], "save": "cbf29ce484222325", "keys": 0)";
  const std::string h = header + "}\n";
  struct Case {
    std::string text, error;  // error empty: the text is a sound recording
  } cases[] = {
      {h + R"({"at": 0, "do": "Frames", "dt": [0.01666666753590107, 0.25]})" "\n" R"({"at": 0.2, "do": "Press", "screen": [-3.5, 2000]})"
           "\n" R"({"at": 1, "do": "Deliver", "facility": 1003, "currency": "Glass", "count": 1})" "\n"
           R"({"at": 1, "do": "Expect", "key": "Guide", "equals": 0})",
       ""},
      {R"({"at": 0, "do": "Press", "screen": [1, 2]})", "s.jsonl:1: recorded input belongs in a recording (its first step is Recording)"},
      {h + h, "s.jsonl:2: a Recording step must be the first one"},
      {h + R"({"at": 0, "do": "Tap", "ui": "Win_MainWindow"})",
       "s.jsonl:2: a recording holds its input as it came; finger steps other than Expect belong in a script"},
      {h + R"({"at": 0, "do": "Frames", "dt": []})", "s.jsonl:2: \"dt\" must list 1 to 1000 frame times"},
      {h + R"({"at": 0, "do": "Frames", "dt": [0.1, -0.1]})", "s.jsonl:2: \"dt\" holds a frame time that is not a number of seconds >= 0"},
      {h + R"({"at": 0, "do": "Screen", "size": [0, 960]})", "s.jsonl:2: \"size\" must be [width, height] in whole pixels"},
      {header + R"(, "start": {"Guide": 0}})", "s.jsonl:1: \"start\" is not the save its fingerprint names"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto script = cw::ParseScript(c.text, "s.jsonl", &error);
    EXPECT_EQ(error, c.error) << c.text;
    // A case that expects an error has no steps to inspect. If the sound case fails to parse, the
    // comparison above has already reported it.
    if (!c.error.empty() || !script) continue;
    // Frame times read back as the very floats the host handed over.
    ASSERT_TRUE(script->steps[1].recorded);
    // Index 0 is the Recording step, so index 1 is Frames. The text 0.01666666753590107 is the
    // decimal form of the float 1.0f / 60.0f and must come back as exactly that value, which is
    // why the comparison allows no tolerance.
    EXPECT_EQ(script->steps[1].recorded->frames, (std::vector<float>{1.0f / 60.0f, 0.25f}));
  }
}

TEST(ScriptParse, StepsKeepFileOrderWithAtAsALowerBound) {
  cw::ResetWorld();
  std::string error;
  // The first line ends in a carriage return and line feed, the others in a line feed alone, and
  // both endings must parse. The times run 5, 2, 2 and must not be sorted. The Focus step has no
  // "focused" member, which reads as false.
  auto script = cw::ParseScript(
      "{\"at\": 5, \"do\": \"Quit\"}\r\n{\"at\": 2, \"do\": \"Focus\"}\n{\"at\": 2, \"do\": \"Pause\", \"paused\": false}\n", "t", &error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->steps.size(), 3u);
  EXPECT_EQ(script->steps[0].action, cw::ScriptStep::Action::Quit);
  EXPECT_EQ(script->steps[1].action, cw::ScriptStep::Action::Focus);
  EXPECT_FALSE(script->steps[1].flag);
  EXPECT_FALSE(script->steps[2].flag);
  cw::ScriptPlayer player(std::move(*script), eng::EngineFrames());
  // Time 3 is past both steps at 2 but short of the quit at 5. Next is the index of the first step
  // not yet played, so it stays at 0.
  player.Update(3.0);
  EXPECT_EQ(player.Next(), 0u);  // the focus is due but waits for the quit before it
  cw::ResetWorld();
}

TEST(ScriptPlay, NothingIsAppliedAfterQuit) {
  cw::ResetWorld();
  std::string error;
  auto script = cw::ParseScript("{\"at\": 1, \"do\": \"Quit\"}\n{\"at\": 1, \"do\": \"Pause\"}\n{\"at\": 2, \"do\": \"Focus\"}\n",
                                "q.jsonl", &error);
  ASSERT_TRUE(script) << error;
  cw::ScriptPlayer player(std::move(*script), eng::EngineFrames());
  // Time 5 is past all three steps, so it is the quit, not the clock, that keeps the player from
  // going on within this one call.
  player.Update(5.0);
  EXPECT_TRUE(player.QuitRequested());
  EXPECT_EQ(player.Next(), 1u);  // the pause due with the quit and the later focus stay unplayed
  cw::ResetWorld();
}

// Turns the app notifications into the save request, as the game's start-up behaviour does.
class SaveOnPause : public eng::ComponentOf<SaveOnPause, eng::Behaviour> {
 public:
  std::string_view TypeName() const override { return "SaveOnPause"; }
  // The same callback announces pausing and resuming; a resume sends nothing.
  void OnApplicationPause(bool paused) override {
    if (paused) cw::Send::SendMsg(SendType::TrySaveData);
  }
  // The flag has the opposite sense here: false means the focus was lost, and that is the moment
  // to save.
  void OnApplicationFocus(bool focused) override {
    if (!focused) cw::Send::SendMsg(SendType::TrySaveData);
  }
  void OnApplicationQuit() override { cw::Send::SendMsg(SendType::TrySaveData); }
};

constexpr const char* kScript = R"(# Research units, then the car's first part, with a reserved second part.
{"at": 0.5, "do": "StartBuild", "facility": 1002}
{"at": 1, "do": "Deliver", "facility": 1002, "currency": "Metal", "count": 4}
{"at": 1.5, "do": "Deliver", "facility": 1002, "currency": "Metal", "count": 9}
{"at": 2, "do": "Deliver", "facility": 1002, "currency": "Glass", "count": 4}
{"at": 3, "do": "StartBuild", "facility": 1003}
{"at": 4, "do": "Pause"}
{"at": 4.2, "do": "Pause", "paused": false}
{"at": 9, "do": "StartBuild", "facility": 1003}
{"at": 9.5, "do": "RewardFacility"}
{"at": 10, "do": "StartCarPart", "part": 1001}
{"at": 10, "do": "QueueCarPart", "part": 1002}
{"at": 11, "do": "DeliverCar", "part": 1001, "currency": "Glass", "count": 2}
{"at": 12, "do": "DeliverCar", "part": 1001, "currency": "Metal", "count": 3}
{"at": 13, "do": "AddStock", "facility": 1001, "count": 100}
{"at": 14, "do": "Deliver", "facility": 4242, "currency": "Glass", "count": 1}
{"at": 15, "do": "Quit"}
)";

// Plays kScript once in a fresh world and returns a copy of the save store. The world is left
// standing so that the caller can still query it; the next call clears it by resetting first.
std::vector<std::pair<std::string, cw::LocalSave::Value>> RunOnce(std::uint64_t seed) {
  cw::ResetWorld();
  // The seed is set after the reset and before the managers start, so random draws made from their
  // start on are the same in each run.
  eng::Random::Seed(seed);
  InstallTables(DefaultFacilities(), DefaultParts());
  StartManagers();
  // No windows in this world: queue reservations play the stand-in advertisement straight away.
  cw::fake::ReplacePort<cw::IOffers>(&cw::GamePorts::offers, nullptr);
  eng::Scene::Current().CreateNode("Launch").AddComponent<SaveOnPause>();
  std::string error;
  auto script = cw::ParseScript(kScript, "run.jsonl", &error);
  EXPECT_TRUE(script) << error;
  cw::ScriptPlayer player(std::move(*script), eng::EngineFrames());
  // The loop ends when the quit is played, so the script needs a Quit step that is reached. Each
  // turn moves the clock by a sixtieth of a second, lets the player act on the new time, and then
  // updates the facility manager by hand.
  while (!player.QuitRequested()) {
    eng::FrameDriver::Step(1.0f / 60.0f);
    player.Update(eng::Time::time);
    cw::FacilityMgr::Instance().Update();
  }
  return cw::LocalSave::Entries();
}

TEST(ScriptRun, SameScriptSameSeedSameSaveStore) {
  eng::log::LogCapture log;
  const auto first = RunOnce(7);
  // The script really played: research built by the timer, the device by the reward, the first
  // part complete and the reserved one started.
  EXPECT_EQ(cw::LocalSave::GetInt("FACILITY_LEVEL_1002", -1), 1);
  EXPECT_EQ(cw::LocalSave::GetInt("FACILITY_LEVEL_1003", -1), 1);
  // State 3 is a finished part and state 1 a part under way.
  EXPECT_EQ(cw::LocalSave::GetInt("CAR_PART_STATE_1001", -1), 3);
  EXPECT_EQ(cw::LocalSave::GetInt("CAR_PART_STATE_1002", -1), 1);
  EXPECT_EQ(cw::LocalSave::GetInt("FACILITY_RES_POINT_COUNT_1001", -1), 112);
  // The finished 1001 has left the queue, while 1002 stays listed for as long as it is being
  // built.
  EXPECT_EQ(cw::LocalSave::GetString("CAR_RECORD_LIST", ""), R"({"target":[1002]})");
  // Refused taps and unknown targets are reported with their line, a refusal with the rule that
  // stood in the way (1002 is still on its timer).
  EXPECT_TRUE(log.Contains("run.jsonl:6: StartBuild refused: the facility may not build now (the one before it is not built yet)"));
  EXPECT_TRUE(log.Contains("run.jsonl:16: no facility 4242"));

  // This call resets the world, so the checks on the live store have to come before it. The first
  // result is a copy and survives.
  const auto second = RunOnce(7);
  EXPECT_EQ(first, second);
  cw::ResetWorld();
}

// A step offered again and again logs its refusal once per streak; the repeats are counted at
// the end. A streak ends when the step succeeds or is refused for another reason.
TEST(ScriptRun, ARepeatedRefusalIsLoggedOncePerStreak) {
  constexpr const char* kRepeats = R"({"at": 0.5, "do": "StartBuild", "facility": 1003}
{"at": 0.5, "do": "StartBuild", "facility": 1003}
{"at": 0.5, "do": "StartBuild", "facility": 1002}
{"at": 0.6, "do": "StartBuild", "facility": 1003}
{"at": 0.6, "do": "StartBuild", "facility": 1003}
{"at": 0.6, "do": "StartBuild", "facility": 1004}
{"at": 0.7, "do": "RewardFacility"}
{"at": 0.8, "do": "StartBuild", "facility": 1003}
{"at": 0.9, "do": "RewardFacility"}
{"at": 1.0, "do": "StartBuild", "facility": 1004}
{"at": 1.1, "do": "StartBuild", "facility": 1003}
{"at": 1.2, "do": "RewardFacility"}
{"at": 1.3, "do": "StartBuild", "facility": 1003}
{"at": 1.4, "do": "RewardFacility"}
{"at": 1.5, "do": "StartBuild", "facility": 1004}
{"at": 1.6, "do": "StartBuild", "facility": 1003}
{"at": 1.6, "do": "LeaveShowcase"}
{"at": 1.6, "do": "LeaveShowcase"}
{"at": 2, "do": "Quit"}
)";
  cw::ResetWorld();
  InstallTables(DefaultFacilities(), DefaultParts());
  StartManagers();
  eng::log::LogCapture log;
  std::string error;
  auto script = cw::ParseScript(kRepeats, "r.jsonl", &error);
  ASSERT_TRUE(script) << error;
  cw::ScriptPlayer player(std::move(*script), eng::EngineFrames());
  while (!player.QuitRequested()) {
    eng::FrameDriver::Step(1.0f / 60.0f);
    player.Update(eng::Time::time);
    cw::FacilityMgr::Instance().Update();
  }
  std::vector<std::string> refusals;
  // Matching "refus" takes in the single messages, which say "refused", and the closing summary,
  // which says "refusals". The player still exists at this point, so the summary has to be logged
  // by the time the quit is played, not when the player is destroyed.
  for (const std::string& m : log.Messages())
    if (m.find("refus") != std::string::npos) refusals.push_back(m);
  const std::string notNow = "StartBuild refused: the facility may not build now ";
  // Lines 2, 4 and 5 repeat their step's refusal (1003 waits for 1002 throughout) and 18 that of
  // 17; 16 repeats 11's reason but follows 13, where the step succeeded.
  EXPECT_EQ(refusals, (std::vector<std::string>{
                          "r.jsonl:1: " + notNow + "(the one before it is not built yet)",
                          "r.jsonl:6: " + notNow + "(the one before it is not built yet)",
                          "r.jsonl:11: " + notNow + "(another facility is collecting material)",
                          "r.jsonl:16: " + notNow + "(another facility is collecting material)",
                          "r.jsonl:17: LeaveShowcase refused: the car is not finished",
                          "r.jsonl: 4 repeated refusals not logged (StartBuild 3, LeaveShowcase 1): each was the same as the "
                          "refusal logged last for its step",
                      }));
  EXPECT_EQ(cw::LocalSave::GetInt("FACILITY_LEVEL_1003", -1), 2);
  cw::ResetWorld();
}

}  // namespace
}  // namespace cwtest
