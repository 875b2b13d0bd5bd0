/*
 * Reads script steps from JSON and carries them out over game time. ParseFingerStep checks a step
 * completely and fills only the fields its action uses, so FingerRunner::Run can rely on them
 * without checking again. Run is called repeatedly with the same step until it no longer returns
 * Running; between calls the runner remembers the start time, the drag and the screenshot request.
 * Conditions are judged against the entries of LocalSave, and a failure text names the value
 * wanted and the value held.
 */
#include "ui/FingerScript.hpp"

#include <array>
#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/LocalSave.hpp"
#include "platform/log/Log.hpp"
#include "ui/Finger.hpp"

namespace cw {

namespace {
using Action = FingerStep::Action;

// The names a script may use in "do"; both IsFingerAction and ParseFingerStep search this table,
// so a new action needs an entry here as well as a case in the parser and the runner.
constexpr std::array<std::pair<std::string_view, Action>, 6> kNames{{
    {"Tap", Action::Tap},
    {"Drag", Action::Drag},
    {"WaitUntil", Action::WaitUntil},
    {"Expect", Action::Expect},
    {"Wait", Action::Wait},
    {"Screenshot", Action::Screenshot},
}};

// An empty text is refused like a missing one. Run depends on this, because it picks the tap
// target by which of `ui` and `node` is not empty.
bool ReadString(const nlohmann::json& j, const char* key, std::string* out, std::string* what) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_string() || it->get<std::string>().empty()) {
    *what = std::string("missing \"") + key + "\" (a text)";
    return false;
  }
  *out = it->get<std::string>();
  return true;
}

bool ReadPoint(const nlohmann::json& j, const char* key, glm::vec2* out, std::string* what) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) {
    *what = std::string("\"") + key + "\" must be [x, y] in pixels of the 1080 x 1920 screen";
    return false;
  }
  const glm::vec2 p((*it)[0].get<float>(), (*it)[1].get<float>());
  // The edges count as inside, so [1080, 1920] is accepted. The test is written as a negation so
  // that a NaN, which fails each comparison, is refused too.
  if (!(p.x >= 0 && p.y >= 0 && p.x <= finger::kReferenceScreen.x && p.y <= finger::kReferenceScreen.y)) {
    *what = std::string("\"") + key + "\" lies outside the 1080 x 1920 screen";
    return false;
  }
  *out = p;
  return true;
}

// An absent optional key returns true and leaves `out` untouched, so the default of the caller
// stands. Values above 1e6 are refused.
bool ReadSeconds(const nlohmann::json& j, const char* key, bool required, double* out, std::string* what) {
  const auto it = j.find(key);
  if (it == j.end()) {
    if (required) *what = std::string("missing \"") + key + "\" (game seconds)";
    return !required;
  }
  if (!it->is_number() || !(it->get<double>() >= 0.0) || it->get<double>() > 1e6) {
    *what = std::string("\"") + key + "\" must be a number of seconds >= 0";
    return false;
  }
  *out = it->get<double>();
  return true;
}

bool ReadValue(const nlohmann::json& j, FingerStep::Value* out, std::string* what) {
  const auto it = j.find("equals");
  using Kind = FingerStep::Value::Kind;
  if (it == j.end()) {
    *what = "missing \"equals\"";
    return false;
  }
  // The order of these tests matters: is_number() is also true for whole numbers, so the integer
  // test must come first. In a script 2 becomes Int and 2.0 becomes Float. Booleans are stored as
  // 1 or 0 in the integer field.
  if (it->is_boolean()) *out = {Kind::Bool, it->get<bool>() ? 1 : 0, 0.0, {}};
  else if (it->is_number_integer()) *out = {Kind::Int, it->get<long long>(), 0.0, {}};
  else if (it->is_number()) *out = {Kind::Float, 0, it->get<double>(), {}};
  else if (it->is_string()) *out = {Kind::Text, 0, 0.0, it->get<std::string>()};
  else {
    *what = "\"equals\" must be a number, a text or true/false";
    return false;
  }
  return true;
}

// The returned pointer points into `scratch`, which is why the caller owns that list; it must
// outlive the pointer and stay unchanged.
const LocalSave::Value* FindSaved(std::string_view key, std::vector<std::pair<std::string, LocalSave::Value>>& scratch) {
  scratch = LocalSave::Entries();
  for (const auto& [k, v] : scratch)
    if (k == key) return &v;
  return nullptr;
}

// A key that is not saved never holds, whatever value is wanted.
bool Holds(std::string_view key, const FingerStep::Value& want) {
  std::vector<std::pair<std::string, LocalSave::Value>> scratch;
  const LocalSave::Value* v = FindSaved(key, scratch);
  if (!v) return false;
  using Kind = FingerStep::Value::Kind;
  switch (want.kind) {
    case Kind::Bool:
    case Kind::Int:
      // Bool and Int share this rule, so true matches a saved 1. A saved float must equal the
      // whole number exactly, without the tolerance used for Float.
      return (v->kind == LocalSave::Kind::Int && v->i == want.i) || (v->kind == LocalSave::Kind::Float && v->f == static_cast<double>(want.i));
    case Kind::Float:
      // Floats match within 1e-4: for a wanted 2.5, a saved 2.50005 holds and 2.501 does not. A
      // saved integer is converted first, so 2 satisfies 2.0.
      return (v->kind == LocalSave::Kind::Float || v->kind == LocalSave::Kind::Int) &&
             std::abs((v->kind == LocalSave::Kind::Float ? v->f : static_cast<double>(v->i)) - want.f) <= 1e-4;
    case Kind::Text: return v->kind == LocalSave::Kind::Text && v->s == want.s;
  }
  return false;
}

std::string WantText(const FingerStep::Value& v) {
  using Kind = FingerStep::Value::Kind;
  switch (v.kind) {
    case Kind::Bool: return v.i ? "true" : "false";
    case Kind::Int: return std::to_string(v.i);
    case Kind::Float: return fmt::format("{}", v.f);
    case Kind::Text: return "\"" + v.s + "\"";
  }
  return {};
}
}  // namespace

bool IsFingerAction(std::string_view name) {
  for (const auto& [n, a] : kNames)
    if (n == name) return true;
  return false;
}

// Returns the step, or nullopt with the reason in `what`, which must not be null. Checking stops
// at the first problem, so one reason is reported at a time.
std::optional<FingerStep> ParseFingerStep(const nlohmann::json& j, std::string* what) {
  FingerStep step;
  const auto act = j.find("do");
  if (act == j.end() || !act->is_string()) {
    *what = "missing \"do\" (the action name)";
    return std::nullopt;
  }
  bool known = false;
  for (const auto& [n, a] : kNames)
    if (n == act->get<std::string>()) step.action = a, known = true;
  if (!known) {
    *what = "unknown action \"" + act->get<std::string>() + "\"";
    return std::nullopt;
  }
  switch (step.action) {
    case Action::Tap: {
      // Counts the targets given, so both none and several are refused; with two of them Run would
      // silently prefer one.
      const int given = static_cast<int>(j.contains("ui")) + static_cast<int>(j.contains("screen")) + static_cast<int>(j.contains("node"));
      if (given != 1) {
        *what = "Tap needs exactly one of \"ui\", \"screen\", \"node\"";
        return std::nullopt;
      }
      if (j.contains("ui") && !ReadString(j, "ui", &step.ui, what)) return std::nullopt;
      if (j.contains("node") && !ReadString(j, "node", &step.node, what)) return std::nullopt;
      if (j.contains("screen")) {
        glm::vec2 p;
        if (!ReadPoint(j, "screen", &p, what)) return std::nullopt;
        step.screen = p;
      }
      break;
    }
    case Action::Drag:
      if (!ReadPoint(j, "from", &step.from, what) || !ReadPoint(j, "to", &step.to, what) ||
          !ReadSeconds(j, "seconds", true, &step.seconds, what))
        return std::nullopt;
      break;
    case Action::WaitUntil:
      if (!ReadString(j, "key", &step.key, what) || !ReadValue(j, &step.equals, what) ||
          !ReadSeconds(j, "timeout", true, &step.timeout, what))
        return std::nullopt;
      // ReadSeconds accepts 0, which is fine for a wait but would leave a condition no time to
      // come true.
      if (step.timeout <= 0.0) {
        *what = "\"timeout\" must be above 0";
        return std::nullopt;
      }
      break;
    case Action::Expect:
      if (!ReadString(j, "key", &step.key, what) || !ReadValue(j, &step.equals, what)) return std::nullopt;
      break;
    case Action::Wait:
      if (!ReadSeconds(j, "seconds", true, &step.seconds, what)) return std::nullopt;
      break;
    case Action::Screenshot:
      if (!ReadString(j, "file", &step.file, what)) return std::nullopt;
      break;
  }
  return step;
}

// Texts are quoted, so a saved text "5" can be told from the number 5 in a failure message.
std::string SavedValueText(std::string_view key) {
  std::vector<std::pair<std::string, LocalSave::Value>> scratch;
  const LocalSave::Value* v = FindSaved(key, scratch);
  if (!v) return "nothing";
  switch (v->kind) {
    case LocalSave::Kind::Int: return std::to_string(v->i);
    case LocalSave::Kind::Float: return fmt::format("{}", v->f);
    case LocalSave::Kind::Text: return "\"" + v->s + "\"";
  }
  return "nothing";
}

FingerRunner::FingerRunner() = default;
FingerRunner::~FingerRunner() = default;

// Call it with one step until the result is Done or Failed, and only then pass the next step;
// `now` is in the same seconds as the step's times. `failure` is written only on Failed.
FingerRunner::Status FingerRunner::Run(const FingerStep& step, double now, std::string_view where, std::string* failure) {
  const std::string at(where);
  // The first call for a step fixes its start time. Each way of finishing clears `started_`,
  // otherwise the next step would count its time from the start of this one.
  if (!started_) {
    started_ = true;
    startedAt_ = now;
    lastNow_ = now;
  }
  const auto done = [this] {
    started_ = false;
    drag_.reset();
    return Status::Done;
  };
  switch (step.action) {
    case Action::Tap: {
      finger::TapOutcome out;
      std::string target;
      if (!step.ui.empty()) out = finger::TapUi(step.ui), target = step.ui;
      else if (!step.node.empty()) out = finger::TapNode(step.node), target = step.node;
      else out = finger::TapScreen(*step.screen), target = fmt::format("[{}, {}]", step.screen->x, step.screen->y);
      if (out.tapped) eng::log::Info(at + ": tap " + target);
      else eng::log::Info(at + ": tap on " + target + " does nothing: " + out.refusal);
      // A refused tap is only logged and the step still counts as done, so a script that depends
      // on the tap has to check its effect with Expect or WaitUntil.
      return done();
    }
    case Action::Drag: {
      // On the first call `lastNow_` equals `now`, so the drag gets 0 seconds and just presses;
      // later calls pass the time since the previous one.
      if (!drag_) drag_ = std::make_unique<finger::Drag>(step.from, step.to, static_cast<float>(step.seconds));
      const float dt = static_cast<float>(now - lastNow_);
      lastNow_ = now;
      return drag_->Step(dt) ? done() : Status::Running;
    }
    // The 1e-9 absorbs rounding: a wait of 0.3 started at 0.9 sees 1.2 - 0.9 come out slightly
    // below 0.3, and would otherwise run one call longer.
    case Action::Wait: return now - startedAt_ + 1e-9 >= step.seconds ? done() : Status::Running;
    case Action::WaitUntil:
      // The condition is tested before the time limit, so a value that arrives on the very call
      // that passes the limit still counts. With a timeout of 5 started at 10, time 15 keeps
      // waiting and 15.1 fails.
      if (Holds(step.key, step.equals)) return done();
      if (now - startedAt_ <= step.timeout) return Status::Running;
      started_ = false;
      *failure = fmt::format("{}: \"{}\" did not become {} within {} s; it holds {}", at, step.key, WantText(step.equals),
                             step.timeout, SavedValueText(step.key));
      return Status::Failed;
    case Action::Expect:
      // Judged once on the first call, without waiting; use WaitUntil for a value that needs time.
      if (Holds(step.key, step.equals)) return done();
      started_ = false;
      *failure = fmt::format("{}: expected \"{}\" to be {}; it holds {}", at, step.key, WantText(step.equals), SavedValueText(step.key));
      return Status::Failed;
    case Action::Screenshot:
      // Without a capture function the step is skipped and counts as done, so the same script also
      // runs where no picture can be taken.
      if (!screenshot_) {
        eng::log::Info(at + ": screenshot " + step.file + " skipped (no window)");
        return done();
      }
      // The frame is captured once drawn: later steps wait for the next frame, so the picture
      // shows the game as the steps before left it.
      if (!captureAsked_) {
        captureAsked_ = true;
        // A failed capture only logs a warning; the step still takes its second call and ends as
        // done.
        if (!screenshot_(step.file)) eng::log::Warning(at + ": screenshot " + step.file + " could not be written");
        return Status::Running;
      }
      // Cleared so that the next screenshot step asks for its own capture.
      captureAsked_ = false;
      return done();
  }
  return done();
}

}  // namespace cw
