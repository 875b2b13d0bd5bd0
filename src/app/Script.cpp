#include "app/Script.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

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

struct ActionInfo {
  Action action;
  std::string_view name;
  bool target, currency, count;
  bool debug;
};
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

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Reads an int field; false with `what` set when it is missing or not a 32-bit integer.
bool ReadInt(const nlohmann::json& j, const char* key, int* out, std::string* what) {
  const auto it = j.find(key);
  if (it == j.end()) {
    *what = std::string("missing \"") + key + "\"";
    return false;
  }
  if (!it->is_number_integer() || it->get<long long>() < std::numeric_limits<int>::min() ||
      it->get<long long>() > std::numeric_limits<int>::max()) {
    *what = std::string("\"") + key + "\" must be a 32-bit integer";
    return false;
  }
  *out = static_cast<int>(it->get<long long>());
  return true;
}

}  // namespace

bool IsDebugAction(Action action) {
  if (action == Action::DebugCode) return true;
  for (const ActionInfo& info : kActions)
    if (info.action == action) return info.debug;
  return false;
}

std::string_view ScriptActionName(Action action) {
  for (const ActionInfo& info : kActions)
    if (info.action == action) return info.name;
  return {};
}

namespace {

enum class LineKind { Blank, Step, Bad };

// A recording is played as it was recorded: its header comes first, and besides its input it
// holds only actions and Expect steps. Its input belongs in no other script.
std::string OrderProblem(const ScriptStep& step, std::size_t index, bool recording) {
  const bool header = step.recorded && step.recorded->kind == RecordedStep::Kind::Recording;
  if (header && index != 0) return "a Recording step must be the first one";
  if (step.recorded && !recording) return "recorded input belongs in a recording (its first step is Recording)";
  if (recording && step.finger && step.finger->action != FingerStep::Action::Expect)
    return "a recording holds its input as it came; finger steps other than Expect belong in a script";
  return {};
}

// One line of a script: a step, a blank or comment line, or what is wrong with it (`what`).
LineKind ParseLine(std::string_view text, int lineNo, ScriptStep& step, std::string& what) {
  const std::string_view line = Trim(text);
  if (line.empty() || line.front() == '#') return LineKind::Blank;
  auto fail = [&](const std::string& why) {
    what = why;
    return LineKind::Bad;
  };
  if (std::string deep = JsonNestingProblem(line); !deep.empty()) return fail(deep);
  const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
  step = ScriptStep{};
  step.line = lineNo;

  const auto at = j.find("at");
  if (at == j.end()) return fail("missing \"at\"");
  if (!at->is_number() || !(at->get<double>() >= 0.0) || at->get<double>() > 1e9) return fail("\"at\" must be a number of seconds >= 0");
  step.at = at->get<double>();

  const auto act = j.find("do");
  if (act == j.end() || !act->is_string()) return fail("missing \"do\" (the action name)");
  if (IsFingerAction(act->get<std::string>())) {
    step.finger = ParseFingerStep(j, &what);
    if (!step.finger) return LineKind::Bad;
    if (step.finger->action == FingerStep::Action::Screenshot)
      if (std::string problem = ScriptOutputNameProblem(step.finger->file); !problem.empty()) return fail(problem);
    return LineKind::Step;
  }
  if (const auto code = debug::DebugCodeNamed(act->get<std::string>())) {
    step.action = Action::DebugCode;
    step.debugCode = *code;
    return LineKind::Step;
  }
  if (IsRecordedAction(act->get<std::string>())) {
    step.recorded = ParseRecordedStep(j, &what);
    return step.recorded ? LineKind::Step : LineKind::Bad;
  }
  const ActionInfo* info = FindAction(act->get<std::string>());
  if (!info) return fail("unknown action \"" + act->get<std::string>() + "\"");
  step.action = info->action;

  if (info->target) {
    const char* key = IsCarAction(info->action) ? "part" : "facility";
    if (!ReadInt(j, key, &step.target, &what)) return LineKind::Bad;
  }
  if (info->currency) {
    const auto c = j.find("currency");
    if (c == j.end() || !c->is_string()) return fail("missing \"currency\" (a material name such as \"Glass\")");
    const auto type = EnumFromName<EnumCurrencyType>(c->get<std::string>(), false);
    if (!type || *type == EnumCurrencyType::None) return fail("unknown currency \"" + c->get<std::string>() + "\"");
    step.currency = *type;
  }
  if (info->count) {
    if (!ReadInt(j, "count", &step.count, &what)) return LineKind::Bad;
    if (step.count < 1) return fail("\"count\" must be at least 1");
  }
  if (info->action == Action::WatchAd) {
    const auto r = j.find("reward");
    if (r == j.end() || !r->is_string()) return fail("missing \"reward\" (an advertisement reward such as \"Manager\")");
    step.reward = r->get<std::string>();
    if (!EnumFromName<ADRewardType>(step.reward, false)) return fail("unknown reward \"" + step.reward + "\"");
  }
  if (info->action == Action::Pause || info->action == Action::Focus || info->action == Action::CollectOffline) {
    const char* key = info->action == Action::Pause ? "paused" : info->action == Action::Focus ? "focused" : "double";
    step.flag = info->action == Action::Pause;
    if (const auto f = j.find(key); f != j.end()) {
      if (!f->is_boolean()) return fail(std::string("\"") + key + "\" must be true or false");
      step.flag = f->get<bool>();
    }
  }
  return LineKind::Step;
}

}  // namespace

std::optional<Script> ParseScript(std::string_view text, std::string_view source, std::string* error) {
  Script script;
  script.source = std::string(source);
  int lineNo = 0;
  std::size_t pos = 0;
  ScriptStep step;
  std::string what;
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
    if (index == 0) recording = step.recorded && step.recorded->kind == RecordedStep::Kind::Recording;
    if (std::string problem = OrderProblem(step, index++, recording); !problem.empty()) {
      if (error) *error = path + ":" + std::to_string(step.line) + ": " + problem;
      return std::nullopt;
    }
  }
  if (r == ScriptReader::Read::Bad) return std::nullopt;
  Script script;
  script.source = path;
  script.streamed = true;
  return script;
}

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
  readerDone_ = true;
  return nullptr;
}

void ScriptPlayer::Advance() {
  ++next_;
  pending_.reset();
}

void ScriptPlayer::Attach(GameSession& session) {
  session.AddFrameEndHook([this](GameSession& s) { Update(s.gameSeconds()); });
}

bool ScriptPlayer::Done() {
  return !failure_.empty() || Peek() == nullptr;
}

void ScriptPlayer::Update(double now) {
  // Nothing happens after the app has quit, not even steps due in the same frame.
  while (!quit_ && failure_.empty()) {
    const ScriptStep* next = Peek();
    if (!next || next->at > now) return;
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
    if (status == FingerRunner::Status::Running) return;
    if (status == FingerRunner::Status::Failed) {
      eng::log::Error(failure_);
      return;
    }
    Advance();
  }
}

void PlayAction(const ScriptStep& step, eng::FrameSink& app, std::string_view where) {
  const std::string prefix = std::string(where) + ": ";
  const std::string_view name = step.action == Action::DebugCode ? SendTypeName(step.debugCode) : ScriptActionName(step.action);

  player::Result result;
  switch (step.action) {
    case Action::StartBuild: result = player::StartFacility(step.target); break;
    // A queue step is the row button and then the offer's watch button, as a player reserves.
    case Action::QueueFacility: result = AcceptOffer(player::QueueFacility(step.target)); break;
    case Action::StartCarPart: result = player::StartCarPart(step.target); break;
    case Action::QueueCarPart: result = AcceptOffer(player::QueueCarPart(step.target)); break;
    case Action::LeaveShowcase: result = player::LeaveShowcase(); break;
    case Action::WatchAd: result = player::WatchAd(step.reward); break;
    case Action::CollectOffline: result = player::CollectOffline(step.flag); break;
    case Action::Pause: app.Pause(step.flag); break;
    case Action::Focus: app.Focus(step.flag); break;
    case Action::Quit: app.Quit(); break;
    case Action::Deliver: result = debug::Deliver(step.target, step.currency, step.count); break;
    case Action::RewardFacility: result = debug::RewardFacility(); break;
    case Action::DeliverCar: result = debug::DeliverCar(step.target, step.currency, step.count); break;
    case Action::RewardCarPart: result = debug::RewardCarPart(); break;
    case Action::Refill: result = debug::Refill(step.target); break;
    case Action::AddStock: result = debug::AddStock(step.target, step.count); break;
    case Action::DebugCode: result = debug::SendDebugCode(step.debugCode); break;
  }
  if (result.outcome == player::Outcome::NoTarget) eng::log::Warning(prefix + result.why);
  else if (result.outcome == player::Outcome::Refused) eng::log::Info(prefix + std::string(name) + " refused: " + result.why);
}

void ScriptPlayer::Apply(const ScriptStep& step) {
  PlayAction(step, *app_, script_.source + ":" + std::to_string(step.line));
  if (step.action == Action::Quit) quit_ = true;
}

}  // namespace cw
