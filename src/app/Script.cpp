/*
 * Turns JSON-lines text into ScriptStep values and plays them against the game as game time
 * passes. ParseLine handles a single line, and both ways in share it: ParseScript keeps the steps
 * in memory, while LoadScript checks a file through ScriptReader and keeps only its path.
 * ScriptPlayer draws steps from either source through Peek and Advance, and Update plays those
 * that are due until a Quit or a failure. Plain actions go through RunAction to the player or
 * debug operations, finger steps to the FingerRunner. The answers to plain actions feed
 * RefusalLog, whose counts Finish writes out once.
 */
#include "app/Script.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "app/FlatJson.hpp"
#include "app/ScriptOutput.hpp"
#include "core/ADRewardType.hpp"
#include "core/InputFile.hpp"
#include "game/GameSession.hpp"
#include "platform/log/Log.hpp"
#include "player/DebugOps.hpp"
#include "player/PlayerOps.hpp"

namespace cw {

namespace {

using Action = ScriptStep::Action;

// One row of the action table. The target, currency and count flags tell ParseActionLine which
// fields the line must have; debug answers IsDebugAction.
struct ActionInfo {
  Action action;
  std::string_view name;
  bool target, currency, count;
  bool debug;
};
// The array size must equal the number of rows: a spare slot would be zero-filled and become a
// second StartBuild with an empty name. DebugCode has no row, because its names come from
// debug::DebugCodeNamed, so functions that search this table treat it apart.
constexpr std::array<ActionInfo, 16> kActions{{
    {Action::StartBuild, "StartBuild", true, false, false, false},
    {Action::QueueFacility, "QueueFacility", true, false, false, false},
    {Action::StartCarPart, "StartCarPart", true, false, false, false},
    {Action::QueueCarPart, "QueueCarPart", true, false, false, false},
    {Action::LeaveShowcase, "LeaveShowcase", false, false, false, false},
    {Action::WatchAd, "WatchAd", false, false, false, false},
    {Action::CollectOffline, "CollectOffline", false, false, false, false},
    {Action::Pause, "Pause", false, false, false, false},
    {Action::Focus, "Focus", false, false, false, false},
    {Action::Quit, "Quit", false, false, false, false},
    {Action::Deliver, "Deliver", true, true, true, true},
    {Action::RewardFacility, "RewardFacility", false, false, false, true},
    {Action::DeliverCar, "DeliverCar", true, true, true, true},
    {Action::RewardCarPart, "RewardCarPart", false, false, false, true},
    {Action::Refill, "Refill", true, false, false, true},
    {Action::AddStock, "AddStock", true, false, true, true},
}};


// The match is exact, case included. The pointer refers to the constant table, so it stays valid.
const ActionInfo* FindAction(std::string_view name) {
  for (const ActionInfo& info : kActions)
    if (info.name == name) return &info;
  return nullptr;
}

// Accepts the Schedule offer a queue button opened; any other answer stands as it is.
player::Result AcceptOffer(player::Result pressed) {
  return pressed.outcome == player::Outcome::Offered ? player::WatchAd("Schedule") : pressed;
}

bool IsCarAction(Action a) { return a == Action::StartCarPart || a == Action::QueueCarPart || a == Action::DeliverCar; }

// Returns a view into the caller's buffer, so nothing is copied. Stripping '\r' matters because
// lines are split at '\n' alone and files are opened in binary mode, which leaves the '\r' of a
// CRLF ending on the line.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Reads an int field; false with `what` set when it is missing or not a 32-bit integer.
bool ReadInt(const FlatObject& j, const char* key, int* out, std::string* what) {
  const FlatValue* v = j.Find(key);
  if (!v) {
    *what = std::string("missing \"") + key + "\"";
    return false;
  }
  // The value is held as a long long, so the range is tested before the cast: 2147483648 is
  // refused here instead of wrapping to a negative int. On failure *out keeps its old value.
  if (v->kind != FlatValue::Kind::Integer || v->integer < std::numeric_limits<int>::min() || v->integer > std::numeric_limits<int>::max()) {
    *what = std::string("\"") + key + "\" must be a 32-bit integer";
    return false;
  }
  *out = static_cast<int>(v->integer);
  return true;
}

// Every member an action line is read from.
constexpr std::array<const char*, 10> kActionFields{"at", "do", "facility", "part", "currency", "count", "reward", "paused", "focused", "double"};

// The action members of a line the full parser read, as ReadFlatObject holds them. An integer
// past a long long is no 32-bit integer, though JSON reads it as an unsigned one.
FlatObject ActionFields(const nlohmann::json& j) {
  FlatObject flat;
  for (const char* key : kActionFields) {
    const auto it = j.find(key);
    // An absent member is left out, not added as null, so that ParseActionLine reports it as
    // missing or uses its default, just as for a line ReadFlatObject read.
    if (it == j.end()) continue;
    FlatValue v;
    if (it->is_string()) {
      v.kind = FlatValue::Kind::String;
      v.text = it->get_ref<const std::string&>();
    } else if (it->is_number_integer() && !(it->is_number_unsigned() && it->get<std::uint64_t>() > std::numeric_limits<long long>::max())) {
      v.kind = FlatValue::Kind::Integer;
      v.integer = it->get<long long>();
      v.number = static_cast<double>(v.integer);
    } else if (it->is_number()) {
      v.kind = FlatValue::Kind::Number;
      v.number = it->get<double>();
    } else if (it->is_boolean()) {
      v.kind = FlatValue::Kind::Bool;
      v.boolean = it->get<bool>();
    } else if (it->is_null()) {
      v.kind = FlatValue::Kind::Null;
    }
    // An array or object matches no branch above and is added with the kind a fresh FlatValue has.
    flat.Add(key, v);
  }
  return flat;
}

}  // namespace

// DebugCode is answered first because it has no row in the table, and the search would end in
// false.
bool IsDebugAction(Action action) {
  if (action == Action::DebugCode) return true;
  for (const ActionInfo& info : kActions)
    if (info.action == action) return info.debug;
  return false;
}

// Gives an empty name for DebugCode, which has no row; StepName covers that case for the log.
std::string_view ScriptActionName(Action action) {
  for (const ActionInfo& info : kActions)
    if (info.action == action) return info.name;
  return {};
}

namespace {

// Blank lines yield no step but still count as lines, so reported line numbers match the file.
enum class LineKind { Blank, Step, Bad };

// A recording is played as it was recorded: its header comes first, and besides its input it
// holds only actions and Expect steps. Its input belongs in no other script.
std::string OrderProblem(const ScriptStep& step, std::size_t index, bool recording) {
  const bool header = step.recorded && step.recorded->kind == RecordedStep::Kind::Recording;
  if (header && index != 0) return "a Recording step must be the first one";
  if (step.recorded && !recording) return "recorded input belongs in a recording (its first step is Recording)";
  // In a recording a Tap is refused here, while an Expect passes.
  if (recording && step.finger && step.finger->action != FingerStep::Action::Expect)
    return "a recording holds its input as it came; finger steps other than Expect belong in a script";
  return {};
}

// An action line: a step, or what is wrong with it (`what`). Nothing when the line is a finger or
// recording step, which are read from the whole document.
std::optional<LineKind> ParseActionLine(const FlatObject& j, int lineNo, ScriptStep& step, std::string& what) {
  auto fail = [&](const std::string& why) {
    what = why;
    return LineKind::Bad;
  };
  // Callers reuse one ScriptStep for many lines, so it is reset here; otherwise a finger, reward
  // or count from an earlier line would leak into this one.
  step = ScriptStep{};
  step.line = lineNo;

  const FlatValue* at = j.Find("at");
  if (!at) return fail("missing \"at\"");
  // Written as !(x >= 0.0) so that a NaN, for which every comparison is false, is refused along
  // with negative numbers. The time is checked before the action name, which lets ParseLine rely
  // on it for finger and recording steps too.
  if (!at->IsNumber() || !(at->number >= 0.0) || at->number > 1e9) return fail("\"at\" must be a number of seconds >= 0");
  step.at = at->number;

  const FlatValue* act = j.Find("do");
  if (!act || act->kind != FlatValue::Kind::String) return fail("missing \"do\" (the action name)");
  const std::string_view name = act->text;
  // The order of these lookups decides which meaning a name gets: finger action, debug code,
  // recording step, then the table.
  if (IsFingerAction(name)) return std::nullopt;
  if (const auto code = debug::DebugCodeNamed(name)) {
    step.action = Action::DebugCode;
    step.debugCode = *code;
    // A debug code takes no further fields, so the line is complete here.
    return LineKind::Step;
  }
  if (IsRecordedAction(name)) return std::nullopt;
  const ActionInfo* info = FindAction(name);
  if (!info) return fail("unknown action \"" + std::string(name) + "\"");
  step.action = info->action;

  if (info->target) {
    const char* key = IsCarAction(info->action) ? "part" : "facility";
    if (!ReadInt(j, key, &step.target, &what)) return LineKind::Bad;
  }
  if (info->currency) {
    const FlatValue* c = j.Find("currency");
    if (!c || c->kind != FlatValue::Kind::String) return fail("missing \"currency\" (a material name such as \"Glass\")");
    const auto type = EnumFromName<EnumCurrencyType>(c->text, false);
    // None is also the step's default, so naming it is refused like an unknown currency.
    if (!type || *type == EnumCurrencyType::None) return fail("unknown currency \"" + std::string(c->text) + "\"");
    step.currency = *type;
  }
  if (info->count) {
    if (!ReadInt(j, "count", &step.count, &what)) return LineKind::Bad;
    if (step.count < 1) return fail("\"count\" must be at least 1");
  }
  if (info->action == Action::WatchAd) {
    const FlatValue* r = j.Find("reward");
    if (!r || r->kind != FlatValue::Kind::String) return fail("missing \"reward\" (an advertisement reward such as \"Manager\")");
    step.reward = std::string(r->text);
    // Checking the name at parse time makes a misspelt reward a script error with a line number,
    // instead of a surprise when the step comes due.
    if (!EnumFromName<ADRewardType>(step.reward, false)) return fail("unknown reward \"" + step.reward + "\"");
  }
  if (info->action == Action::Pause || info->action == Action::Focus || info->action == Action::CollectOffline) {
    const char* key = info->action == Action::Pause ? "paused" : info->action == Action::Focus ? "focused" : "double";
    // The default when the key is absent: true for Pause, false for Focus and CollectOffline. A
    // key that is present must be a boolean; {"at": 1, "do": "Pause"} pauses and adding "paused":
    // false resumes.
    step.flag = info->action == Action::Pause;
    if (const FlatValue* f = j.Find(key)) {
      if (f->kind != FlatValue::Kind::Bool) return fail(std::string("\"") + key + "\" must be true or false");
      step.flag = f->boolean;
    }
  }
  return LineKind::Step;
}

// One line of a script: a step, a blank or comment line, or what is wrong with it (`what`).
LineKind ParseLine(std::string_view text, int lineNo, ScriptStep& step, std::string& what) {
  const std::string_view line = Trim(text);
  if (line.empty() || line.front() == '#') return LineKind::Blank;
  // Action lines are flat objects, read in place; the full parser reads the rest, and says what
  // is wrong with a line that is no JSON object.
  if (FlatObject flat; ReadFlatObject(line, flat))
    if (const std::optional<LineKind> kind = ParseActionLine(flat, lineNo, step, what)) return *kind;
  if (std::string deep = JsonNestingProblem(line); !deep.empty()) {
    what = deep;
    return LineKind::Bad;
  }
  // With exceptions turned off, a syntax error comes back as a discarded value, tested on the next
  // line.
  const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    what = "not a JSON object";
    return LineKind::Bad;
  }
  // The second try covers action lines that ReadFlatObject did not accept. If it also gives no
  // answer, the name is a finger or recording action, and step.at and step.line are already filled
  // in.
  if (const std::optional<LineKind> kind = ParseActionLine(ActionFields(j), lineNo, step, what)) return *kind;
  // A finger or recording step; "at" and "do" are known to be sound.
  const std::string name = j.at("do").get<std::string>();
  if (IsFingerAction(name)) {
    step.finger = ParseFingerStep(j, &what);
    if (!step.finger) return LineKind::Bad;
    if (step.finger->action == FingerStep::Action::Screenshot)
      if (std::string problem = ScriptOutputNameProblem(step.finger->file); !problem.empty()) {
        what = problem;
        return LineKind::Bad;
      }
    return LineKind::Step;
  }
  // ParseActionLine gives no answer only for finger and recording names, and finger names returned
  // above, so this must be a recording step.
  step.recorded = ParseRecordedStep(j, &what);
  return step.recorded ? LineKind::Step : LineKind::Bad;
}

}  // namespace

// The error pointer may be null. Steps read before a bad line are dropped with the local Script,
// so a caller gets the whole script or nothing.
std::optional<Script> ParseScript(std::string_view text, std::string_view source, std::string* error) {
  Script script;
  script.source = std::string(source);
  int lineNo = 0;
  std::size_t pos = 0;
  ScriptStep step;
  std::string what;
  // The test is <= so that the last line needs no newline. For "a\nb" (size 3) pos goes 0, 2, 4
  // and the loop ends after two lines; for "a\n" it goes 0, 2, 3, and the second pass sees an
  // empty line, which is Blank.
  while (pos <= text.size()) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    const LineKind kind = ParseLine(line, lineNo, step, what);
    if (kind == LineKind::Bad) {
      if (error) *error = script.source + ":" + std::to_string(lineNo) + ": " + what;
      return std::nullopt;
    }
    if (kind == LineKind::Step) {
      // Until a step has been stored, the current one is the first, so a Recording header is
      // judged by itself.
      const ScriptStep& first = script.steps.empty() ? step : script.steps.front();
      const bool recording = first.recorded && first.recorded->kind == RecordedStep::Kind::Recording;
      if (std::string problem = OrderProblem(step, script.steps.size(), recording); !problem.empty()) {
        if (error) *error = script.source + ":" + std::to_string(lineNo) + ": " + problem;
        return std::nullopt;
      }
      script.steps.push_back(std::move(step));
    }
  }
  return script;
}

// Resets the line count, so a reader can be opened again on another file. After a failed open the
// stream stays in its failed state, and Next answers End.
bool ScriptReader::Open(const std::string& path, std::string* error) {
  path_ = path;
  line_ = 0;
  in_ = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!*in_) {
    if (error) *error = path + ": cannot read";
    return false;
  }
  return true;
}

// Skips blank and comment lines but counts them in line_. A reader that was never opened has no
// stream and answers End.
ScriptReader::Read ScriptReader::Next(ScriptStep& step, std::string* error) {
  std::string what;
  while (in_ && std::getline(*in_, text_)) {
    ++line_;
    const LineKind kind = ParseLine(text_, line_, step, what);
    if (kind == LineKind::Step) return Read::Step;
    if (kind == LineKind::Bad) {
      if (error) *error = path_ + ":" + std::to_string(line_) + ": " + what;
      return Read::Bad;
    }
  }
  return Read::End;
}

std::optional<Script> LoadScript(const std::string& path, std::string* error) {
  if (!CheckInputFile(path, error)) return std::nullopt;
  // Every line is checked now, so a bad one stops the run before it starts; the steps are read
  // again as they come due, so a long script never sits in memory whole.
  ScriptReader reader;
  if (!reader.Open(path, error)) return std::nullopt;
  ScriptStep step;
  ScriptReader::Read r;
  std::size_t index = 0;
  bool recording = false;
  while ((r = reader.Next(step, error)) == ScriptReader::Read::Step) {
    // The first step settles for the whole file whether it is a recording.
    if (index == 0) recording = step.recorded && step.recorded->kind == RecordedStep::Kind::Recording;
    if (std::string problem = OrderProblem(step, index++, recording); !problem.empty()) {
      if (error) *error = path + ":" + std::to_string(step.line) + ": " + problem;
      return std::nullopt;
    }
  }
  if (r == ScriptReader::Read::Bad) return std::nullopt;
  // The returned script holds no steps, only the path, so the file must still be there when
  // ScriptPlayer opens it.
  Script script;
  script.source = path;
  script.streamed = true;
  return script;
}

// Can be called repeatedly without consuming a step: a streamed step waits in pending_ until
// Advance. The pointer is good only until then. The file is opened on the first call, and a failed
// open or read fills failure_, which stops Update and makes Done true.
const ScriptStep* ScriptPlayer::Peek() {
  if (!script_.streamed) return next_ < script_.steps.size() ? &script_.steps[next_] : nullptr;
  if (pending_) return &*pending_;
  if (readerDone_) return nullptr;
  if (!reader_) {
    reader_ = std::make_unique<ScriptReader>();
    if (!reader_->Open(script_.source, &failure_)) {
      readerDone_ = true;
      eng::log::Error(failure_);
      return nullptr;
    }
  }
  ScriptStep step;
  switch (reader_->Next(step, &failure_)) {
    case ScriptReader::Read::Step: pending_ = std::move(step); return &*pending_;
    case ScriptReader::Read::Bad: eng::log::Error(failure_); break;  // the file changed since it was checked
    case ScriptReader::Read::End: break;
  }
  // Set after the last step or a bad line, so later calls do not read the file again.
  readerDone_ = true;
  return nullptr;
}

// Destroys the step that Peek handed out when streaming, so Update calls it only once it has
// finished with that step.
void ScriptPlayer::Advance() {
  ++next_;
  pending_.reset();
}

// The hook captures this, so the player must stay alive and at the same address for as long as the
// session may run it.
void ScriptPlayer::Attach(GameSession& session) {
  session.AddFrameEndHook([this](GameSession& s) { Update(s.gameSeconds()); });
}

// Peek may open the file or read a step here. If that fails it returns null, so the answer is
// still true.
bool ScriptPlayer::Done() {
  return !failure_.empty() || Peek() == nullptr;
}

void ScriptPlayer::Update(double now) {
  // Nothing happens after the app has quit, not even steps due in the same frame.
  while (!quit_ && failure_.empty()) {
    const ScriptStep* next = Peek();
    if (!next) break;
    // Returns instead of breaking, so Finish does not run while steps remain. With steps at 2, 5
    // and 7 and now at 5, the first two play and the third waits. A step at 3 written after one at
    // 9 waits for it, then plays in the same call.
    if (next->at > now) return;
    const ScriptStep& step = *next;
    if (step.recorded) {
      // A recording's input only means something replayed frame by frame (app/Replay).
      eng::log::Warning(script_.source + ":" + std::to_string(step.line) + ": recorded input skipped; replay the recording instead");
      Advance();
      continue;
    }
    if (!step.finger) {
      Apply(step);
      Advance();
      continue;
    }
    const std::string where = script_.source + ":" + std::to_string(step.line);
    const FingerRunner::Status status = finger_.Run(*step.finger, now, where, &failure_);
    // No Advance here, so the next frame's Update hands the same step to the runner again until it
    // finishes.
    if (status == FingerRunner::Status::Running) return;
    if (status == FingerRunner::Status::Failed) {
      eng::log::Error(failure_);
      break;
    }
    Advance();
  }
  // Reached on every later frame as well once the script is over; Finish acts only the first time.
  Finish();
}

// Pause, Focus and Quit return nothing themselves, so they break out to the empty Result at the
// end. An Action without a case would end there too and pass for a step that was carried out.
player::Result RunAction(const ScriptStep& step, eng::FrameSink& app) {
  switch (step.action) {
    case Action::StartBuild: return player::StartFacility(step.target);
    // A queue step is the row button and then the offer's watch button, as a player reserves.
    case Action::QueueFacility: return AcceptOffer(player::QueueFacility(step.target));
    case Action::StartCarPart: return player::StartCarPart(step.target);
    case Action::QueueCarPart: return AcceptOffer(player::QueueCarPart(step.target));
    case Action::LeaveShowcase: return player::LeaveShowcase();
    case Action::WatchAd: return player::WatchAd(step.reward);
    case Action::CollectOffline: return player::CollectOffline(step.flag);
    case Action::Pause: app.Pause(step.flag); break;
    case Action::Focus: app.Focus(step.flag); break;
    case Action::Quit: app.Quit(); break;
    case Action::Deliver: return debug::Deliver(step.target, step.currency, step.count);
    case Action::RewardFacility: return debug::RewardFacility();
    case Action::DeliverCar: return debug::DeliverCar(step.target, step.currency, step.count);
    case Action::RewardCarPart: return debug::RewardCarPart();
    case Action::Refill: return debug::Refill(step.target);
    case Action::AddStock: return debug::AddStock(step.target, step.count);
    case Action::DebugCode: return debug::SendDebugCode(step.debugCode);
  }
  return {};
}

namespace {
std::string_view StepName(const ScriptStep& step) {
  return step.action == Action::DebugCode ? SendTypeName(step.debugCode) : ScriptActionName(step.action);
}
}  // namespace

// Logs every refusal, with no memory of earlier ones; ScriptPlayer::Apply goes through RefusalLog
// instead to hold back repeats.
void PlayAction(const ScriptStep& step, eng::FrameSink& app, std::string_view where) {
  const player::Result result = RunAction(step, app);
  const std::string prefix = std::string(where) + ": ";
  if (result.outcome == player::Outcome::NoTarget) eng::log::Warning(prefix + result.why);
  else if (result.outcome == player::Outcome::Refused) eng::log::Info(prefix + std::string(StepName(step)) + " refused: " + result.why);
}

// Currency and count are not compared, so two Deliver steps to one facility with different counts
// share a streak. The pointer refers into streaks_ and is lost when that vector grows or shrinks.
RefusalLog::Streak* RefusalLog::Find(const ScriptStep& step) {
  // The target of a debug code is the code itself.
  const int target = step.action == Action::DebugCode ? static_cast<int>(step.debugCode) : step.target;
  for (Streak& s : streaks_)
    if (s.action == step.action && s.target == target && s.reward == step.reward) return &s;
  return nullptr;
}

void RefusalLog::Refused(const ScriptStep& step, const player::Reason& why, std::string_view source) {
  const auto kind = static_cast<std::size_t>(step.action);
  Streak* streak = Find(step);
  // If one step is refused for reasons A, A, B, A, the first, third and fourth are logged and only
  // the second is counted, because just the latest reason is remembered.
  if (streak && streak->why.view() == why.view()) {
    ++repeats_[kind];
    return;
  }
  if (!streak) {
    const int target = step.action == Action::DebugCode ? static_cast<int>(step.debugCode) : step.target;
    streak = &streaks_.emplace_back(Streak{step.action, target, step.reward, why});
    // open_ must equal the number of entries in streaks_ with this action. Succeeded trusts a zero
    // and skips its search, so a missed increment would leave an ended streak in place and hide
    // the next refusal.
    ++open_[kind];
  }
  streak->why = why;
  eng::log::Info(std::string(source) + ":" + std::to_string(step.line) + ": " + std::string(StepName(step)) + " refused: " + why);
}

void RefusalLog::Succeeded(const ScriptStep& step) {
  const auto kind = static_cast<std::size_t>(step.action);
  if (open_[kind] == 0) return;  // the common case: a step of a kind never refused
  if (Streak* streak = Find(step)) {
    *streak = std::move(streaks_.back());
    // The last entry has taken the ended one's slot, which avoids shifting the rest. The order of
    // streaks changes, but Find does not depend on it.
    streaks_.pop_back();
    --open_[kind];
  }
}

void RefusalLog::Summarise(std::string_view source) {
  std::int64_t total = 0;
  std::string each;
  // Inside this class kActions is the number of Action values, not the table above, so every
  // action including DebugCode is visited.
  for (std::size_t k = 0; k < kActions; ++k) {
    if (repeats_[k] == 0) continue;
    total += repeats_[k];
    if (!each.empty()) each += ", ";
    const auto action = static_cast<Action>(k);
    // With four repeats of StartBuild and two of debug codes the list reads "StartBuild 4, debug
    // codes 2" and the total is 6. Debug codes share one count whichever code was sent.
    each += std::string(action == Action::DebugCode ? "debug codes" : ScriptActionName(action)) + " " + std::to_string(repeats_[k]);
  }
  if (total > 0)
    eng::log::Info(std::string(source) + ": " + std::to_string(total) + " repeated refusals not logged (" + each +
                   "): each was the same as the refusal logged last for its step");
  // Only the counts are cleared. The streaks stay open, so the same refusal afterwards is counted
  // again, not logged.
  repeats_.fill(0);
}

void ScriptPlayer::Apply(const ScriptStep& step) {
  const player::Result result = RunAction(step, *app_);
  if (step.action == Action::Quit) quit_ = true;
  // A missing target neither starts nor ends a streak; it is warned about each time. Any outcome
  // other than NoTarget or Refused counts as success.
  if (result.outcome == player::Outcome::NoTarget) eng::log::Warning(script_.source + ":" + std::to_string(step.line) + ": " + result.why);
  else if (result.outcome == player::Outcome::Refused) refusals_.Refused(step, result.why, script_.source);
  else refusals_.Succeeded(step);
}

void ScriptPlayer::Finish() {
  if (finished_) return;
  finished_ = true;
  refusals_.Summarise(script_.source);
}

}  // namespace cw
