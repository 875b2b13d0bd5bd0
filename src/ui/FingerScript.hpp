#pragma once
// The script actions that act as a player's finger and eyes: Tap (an interface path, a
// reference-screen point or a scene node), Drag, Wait, WaitUntil and Expect (a save key's value)
// and Screenshot. The script player parses them with ParseFingerStep and runs them through a
// FingerRunner, one at a time in file order; a step that is Running holds back every later one.
// Action names and fields are a contract with scripts (docs/script-input.md).
#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace cw {

namespace finger {
class Drag;
}

struct FingerStep {
  enum class Action { Tap, Drag, WaitUntil, Expect, Wait, Screenshot };
  /// What a save key must hold: an integer, a float (equal within 1e-4), a text or a bool (the
  /// integer 1 or 0).
  struct Value {
    enum class Kind { Int, Float, Text, Bool } kind = Kind::Int;
    long long i = 0;
    double f = 0.0;
    std::string s;
  };
  Action action = Action::Tap;
  std::string ui;                     // Tap: interface path
  std::optional<glm::vec2> screen;    // Tap: reference-screen point
  std::string node;                   // Tap: scene node path
  glm::vec2 from{0.0f}, to{0.0f};     // Drag: reference-screen points
  double seconds = 0.0;               // Drag, Wait: game seconds (>= 0)
  std::string key;                    // WaitUntil, Expect
  Value equals;                       // WaitUntil, Expect
  double timeout = 10.0;              // WaitUntil: game seconds (> 0)
  std::string file;                   // Screenshot
};

/// True for the action names this module owns.
bool IsFingerAction(std::string_view name);
/// Reads a finger step from one script line (its "do" names a finger action). Null with `what`
/// ("missing \"key\"") when a field is missing or malformed.
std::optional<FingerStep> ParseFingerStep(const nlohmann::json& line, std::string* what);
/// The stored value of `key` as text for reports ("12", "1.5", "\"abc\"", or "nothing").
std::string SavedValueText(std::string_view key);

class FingerRunner {
 public:
  enum class Status { Done, Running, Failed };
  /// Writes the current frame to a PNG file; false when it could not. Unset headless.
  using ScreenshotWriter = std::function<bool(const std::string& file)>;

  FingerRunner();
  ~FingerRunner();
  FingerRunner(const FingerRunner&) = delete;
  FingerRunner& operator=(const FingerRunner&) = delete;

  void SetScreenshotWriter(ScreenshotWriter writer) { screenshot_ = std::move(writer); }

  /// Runs `step` at game time `now` (seconds). Running: call again with the same step on a later
  /// frame. Failed: `failure` says why (WaitUntil past its timeout, Expect not met), naming the
  /// key and the value it held. A refused tap is logged and Done, as a real tap would be.
  /// `where` prefixes the log lines ("run.jsonl:4").
  Status Run(const FingerStep& step, double now, std::string_view where, std::string* failure);

 private:
  bool started_ = false;
  bool captureAsked_ = false;
  double startedAt_ = 0.0;
  double lastNow_ = 0.0;
  std::unique_ptr<finger::Drag> drag_;
  ScreenshotWriter screenshot_;
};

}  // namespace cw
