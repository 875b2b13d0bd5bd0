/*
 * Checks the finger scripts, JSON lines that each name a step, in two stages: ParseScript turning
 * text into a script, and ScriptPlayer running it. The parse test feeds one bad line at a time and
 * compares the whole error text. The play tests write keys through LocalSave, then call Update
 * with chosen times and read back failure(), Next(), Done() and QuitRequested(), so no real time
 * passes.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/Script.hpp"
#include "core/LocalSave.hpp"
#include "game/World.hpp"
#include "platform/host/FrameSink.hpp"

namespace cw {
namespace {

TEST(FingerScriptParse, FieldErrorsNameTheLine) {
  struct Case {
    std::string line, error;
  };
  // Each error starts with the source name passed to ParseScript and a line number counted from 1,
  // hence "f:1:". The texts are matched exactly, so rewording a parser message means changing it
  // here too.
  const Case cases[] = {
      {R"({"at": 0, "do": "Tap"})", "f:1: Tap needs exactly one of \"ui\", \"screen\", \"node\""},
      {R"({"at": 0, "do": "Tap", "ui": "A", "node": "B"})", "f:1: Tap needs exactly one of \"ui\", \"screen\", \"node\""},
      {R"({"at": 0, "do": "Tap", "screen": [2000, 5]})", "f:1: \"screen\" lies outside the 1080 x 1920 screen"},
      {R"({"at": 0, "do": "Tap", "screen": "middle"})", "f:1: \"screen\" must be [x, y] in pixels of the 1080 x 1920 screen"},
      {R"({"at": 0, "do": "Drag", "from": [0, 0], "to": [10, 10]})", "f:1: missing \"seconds\" (game seconds)"},
      {R"({"at": 0, "do": "WaitUntil", "key": "K", "equals": 1, "timeout": 0})", "f:1: \"timeout\" must be above 0"},
      {R"({"at": 0, "do": "Expect", "key": "K"})", "f:1: missing \"equals\""},
      {R"({"at": 0, "do": "Expect", "key": "K", "equals": [1]})", "f:1: \"equals\" must be a number, a text or true/false"},
      {R"({"at": 0, "do": "Wait", "seconds": -1})", "f:1: \"seconds\" must be a number of seconds >= 0"},
      {R"({"at": 0, "do": "Screenshot"})", "f:1: missing \"file\" (a text)"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a message left by an earlier line cannot pass for this one's.
    std::string error;
    EXPECT_FALSE(ParseScript(c.line, "f", &error)) << c.line;
    EXPECT_EQ(error, c.error);
  }
}

class FingerScriptPlay : public ::testing::Test {
 protected:
  void SetUp() override { ResetWorld(); }
  void TearDown() override { ResetWorld(); }
  static ScriptPlayer Player(const std::string& text) {
    std::string error;
    auto script = ParseScript(text, "p.jsonl", &error);
    EXPECT_TRUE(script) << error;
    return ScriptPlayer(std::move(*script), eng::EngineFrames());
  }
};

TEST_F(FingerScriptPlay, ExpectationsCompareEachKindAndNameWhatTheKeyHeld) {
  LocalSave::SetInt("LEVEL", 2);
  LocalSave::SetFloat("SPEED", 1.5f);
  LocalSave::SetString("QUEUE", "[1002]");
  LocalSave::SetBool("Guide", false);
  struct Case {
    // Pasted into the script as raw JSON, so a text carries its own quotes: a bare [1002] would be
    // an array, which the parser refuses.
    std::string equals;
    const char* key;
    std::string failure;  // empty: met
  };
  const Case cases[] = {
      {"2", "LEVEL", ""},
      {"1.5", "SPEED", ""},
      {"\"[1002]\"", "QUEUE", ""},
      {"false", "Guide", ""},
      {"3", "LEVEL", "p.jsonl:1: expected \"LEVEL\" to be 3; it holds 2"},
      {"true", "Guide", "p.jsonl:1: expected \"Guide\" to be true; it holds 0"},
      {"1", "ABSENT", "p.jsonl:1: expected \"ABSENT\" to be 1; it holds nothing"},
  };
  for (const Case& c : cases) {
    // Quit follows on the second line, also at 0, so a single Update reaches it if the expectation
    // is met; QuitRequested() then shows whether the script went on.
    ScriptPlayer player = Player(std::string(R"({"at": 0, "do": "Expect", "key": ")") + c.key + R"(", "equals": )" + c.equals +
                                 "}\n" + R"({"at": 0, "do": "Quit"})");
    player.Update(0.0);
    EXPECT_EQ(player.failure(), c.failure) << c.key;
    EXPECT_EQ(player.QuitRequested(), c.failure.empty()) << "nothing runs after a failed expectation";
    EXPECT_TRUE(player.Done());
  }
}

TEST_F(FingerScriptPlay, WaitsHoldBackLaterStepsUntilMetOrTimedOut) {
  ScriptPlayer player = Player(
      R"({"at": 0, "do": "Wait", "seconds": 2})"
      "\n"
      R"({"at": 0, "do": "WaitUntil", "key": "LEVEL", "equals": 1, "timeout": 5})"
      "\n"
      R"({"at": 0, "do": "WaitUntil", "key": "LEVEL", "equals": 2, "timeout": 3})");
  // Update takes the time since the start, not a step: 1.9 then 2.0 ends the two-second wait.
  player.Update(0.0);
  player.Update(1.9);
  EXPECT_EQ(player.Next(), 0u);
  player.Update(2.0);
  EXPECT_EQ(player.Next(), 1u);
  player.Update(4.0);
  EXPECT_EQ(player.Next(), 1u);  // still waiting for the key
  LocalSave::SetInt("LEVEL", 1);
  // Meeting the second step starts the third one's clock at 4.5, so its 3 s run out at 7.5: 7.4
  // still passes and 7.6 fails.
  player.Update(4.5);
  EXPECT_EQ(player.Next(), 2u);
  player.Update(7.4);
  EXPECT_TRUE(player.failure().empty());
  player.Update(7.6);  // 3.1 s after it began
  EXPECT_EQ(player.failure(), "p.jsonl:3: \"LEVEL\" did not become 2 within 3 s; it holds 1");
}

}  // namespace
}  // namespace cw
