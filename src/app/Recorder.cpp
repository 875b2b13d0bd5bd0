#include "app/Recorder.hpp"

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "app/Fingerprint.hpp"
#include "app/RecordedInput.hpp"
#include "app/Script.hpp"
#include "core/LocalSave.hpp"
#include "core/SaveTransfer.hpp"
#include "game/GameSession.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/compat/FormatDouble.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/log/Log.hpp"
#include "platform/time/Time.hpp"
#include "ui/SettingsWindow.hpp"

namespace cw {

namespace {

void AppendNumber(std::string& out, double v) {
  char buf[32];
  out += eng::compat::FormatShortest(v, buf);
}

// The recording's step for a pointer event, written by its name.
RecordedStep::Kind StepOf(eng::PointerPhase phase) {
  switch (phase) {
    case eng::PointerPhase::Press: return RecordedStep::Kind::Press;
    case eng::PointerPhase::Move: return RecordedStep::Kind::Move;
    case eng::PointerPhase::Release: return RecordedStep::Kind::Release;
    case eng::PointerPhase::Cancel: return RecordedStep::Kind::Cancel;
  }
  return RecordedStep::Kind::Cancel;
}

// JSON text of a string; bytes that are not UTF-8 are replaced rather than thrown over.
std::string JsonText(const std::string& s) {
  return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The value as an Expect step's "equals", or empty when JSON cannot hold it (an infinite float).
std::string EqualsText(const SaveValue& v) {
  switch (v.kind) {
    case SaveValue::Kind::Int: return std::to_string(v.i);
    case SaveValue::Kind::Float: {
      if (!std::isfinite(v.f)) return {};
      char buf[32];
      std::string text(eng::compat::FormatShortest(v.f, buf));
      // Written with a fraction, so the check reads it as a float.
      if (text.find_first_of(".e") == std::string::npos) text += ".0";
      return text;
    }
    case SaveValue::Kind::Text: return JsonText(v.s);
  }
  return {};
}

}  // namespace

void PrepareForRecording(SessionConfig& config) {
  if (!config.clockStart) config.clockStart = eng::WallClock::SystemNowSeconds();
}

SessionRecorder::SessionRecorder(GameSession& session, std::filesystem::path file) : session_(&session), file_(std::move(file)) {
  frames_.reserve(kFramesPerLine);
  line_.reserve(4096);
}

SessionRecorder::~SessionRecorder() {
  eng::recording::SetRecorder(nullptr);
  if (!out_.is_open()) return;
  // The session went without a quit through this sink (it could not start): the save may be
  // closed already, so the recording keeps its input and states no checks.
  FlushFrames();
  WriteLine("# the session ended without a quit: no closing checks");
  out_.close();
  eng::log::Warning("carworks: the recording " + file_.string() + " ended without the session's quit; it has no closing checks");
}

double SessionRecorder::NowStamp() const {
  // Rounded down, so a step is never stamped later than the game time it happened at.
  return std::floor(session_->gameSeconds() * 1000.0) / 1000.0;
}

bool SessionRecorder::Begin(std::string* error) {
  const SessionConfig& c = session_->config();
  const AssetPrints prints = AssetFingerprint(c.assets);
  if (!prints.error.empty()) {
    if (error) *error = prints.error;
    return false;
  }
  out_.open(file_, std::ios::binary | std::ios::trunc);
  if (!out_) {
    if (error) *error = "cannot write " + file_.string();
    return false;
  }
  start_ = LocalSave::Entries();
  width_ = eng::Screen::width;
  height_ = eng::Screen::height;
  line_ = "# carworks recording: replay with carworks --headless --script FILE --data-dir EMPTY_FOLDER\n";
  line_ += "{\"at\": 0, \"do\": \"Recording\", \"version\": " + JsonText(std::string(SettingsWindow::Version()));
  line_ += ", \"assets\": \"" + prints.assets + "\", \"tables\": \"" + prints.tables + "\", \"seed\": " + std::to_string(c.seed);
  line_ += ", \"clock\": ";
  AppendNumber(line_, c.clockStart.value_or(0.0));
  line_ += std::string(", \"ads\": \"") + (c.adsAvailable ? "available" : "unavailable") + "\"";
  line_ += ", \"screen\": [" + std::to_string(width_) + ", " + std::to_string(height_) + "]";
  line_ += ", \"save\": \"" + SaveFingerprint(start_) + "\", \"keys\": " + std::to_string(start_.size());
  if (!start_.empty()) {
    // The save itself, on this one line, so the recording replays without the player's files.
    try {
      line_ += ", \"start\": " + nlohmann::json::parse(ExportSaveJson(start_)).dump();
    } catch (const nlohmann::json::exception&) {
      eng::log::Warning("recording: the save holds a text that is not UTF-8; replay it in a data folder holding that save");
    }
  }
  line_ += '}';
  WriteLine(line_);
  timeScale_ = 1.0f;
  NoteTimeScale();
  if (failed_) {
    if (error) *error = "cannot write " + file_.string();
    out_.close();
    return false;
  }
  eng::recording::SetRecorder(this);
  eng::log::Info("carworks: recording the session to " + file_.string());
  return true;
}

void SessionRecorder::WriteLine(std::string_view text) {
  if (!out_.is_open()) return;
  out_ << text << '\n';
  if (!out_) failed_ = true;
}

void SessionRecorder::Open(std::string_view name) {
  FlushFrames();
  NoteScreen();
  line_ = "{\"at\": ";
  AppendNumber(line_, NowStamp());
  line_ += ", \"do\": \"";
  line_ += name;
  line_ += '"';
}

void SessionRecorder::FlushFrames() {
  if (frames_.empty() || !out_.is_open()) return;
  line_ = "{\"at\": ";
  AppendNumber(line_, std::floor(framesAt_ * 1000.0) / 1000.0);
  line_ += ", \"do\": \"Frames\", \"dt\": [";
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    if (i) line_ += ", ";
    // The float as a double: its shortest text reads back as exactly this float.
    AppendNumber(line_, static_cast<double>(frames_[i]));
  }
  line_ += "]}";
  frames_.clear();
  WriteLine(line_);
}

void SessionRecorder::NoteScreen() {
  if (eng::Screen::width == width_ && eng::Screen::height == height_) return;
  width_ = eng::Screen::width;
  height_ = eng::Screen::height;
  line_ = "{\"at\": ";
  AppendNumber(line_, NowStamp());
  line_ += ", \"do\": \"Screen\", \"size\": [" + std::to_string(width_) + ", " + std::to_string(height_) + "]}";
  WriteLine(line_);
}

void SessionRecorder::NoteTimeScale() {
  if (eng::Time::timeScale == timeScale_) return;
  timeScale_ = eng::Time::timeScale;
  line_ = "{\"at\": ";
  AppendNumber(line_, NowStamp());
  line_ += ", \"do\": \"TimeScale\", \"scale\": ";
  AppendNumber(line_, static_cast<double>(timeScale_));
  line_ += '}';
  WriteLine(line_);
}

void SessionRecorder::Step(float dt) {
  if (out_.is_open()) {
    if (eng::Screen::width != width_ || eng::Screen::height != height_ || eng::Time::timeScale != timeScale_) {
      FlushFrames();
      NoteScreen();
      NoteTimeScale();
    }
    if (frames_.empty()) framesAt_ = session_->gameSeconds();
    frames_.push_back(dt);
    if (frames_.size() >= kFramesPerLine) FlushFrames();
  }
  session_->Step(dt);
}

void SessionRecorder::Pointer(const eng::PointerEvent& e) {
  if (out_.is_open()) {
    Open(EnumName(StepOf(e.phase)));
    const glm::dvec2 ref = ScreenToReference(e.position, eng::Screen::width, eng::Screen::height);
    line_ += ", \"screen\": [";
    AppendNumber(line_, ref.x);
    line_ += ", ";
    AppendNumber(line_, ref.y);
    line_ += "]}";
    WriteLine(line_);
  }
  session_->Pointer(e);
}

void SessionRecorder::Pause(bool paused) {
  if (out_.is_open()) {
    Open("Pause");
    line_ += paused ? ", \"paused\": true}" : ", \"paused\": false}";
    WriteLine(line_);
    out_.flush();  // a phone's game may never come back from a pause
  }
  session_->Pause(paused);
}

void SessionRecorder::Focus(bool focused) {
  if (out_.is_open()) {
    Open("Focus");
    line_ += focused ? ", \"focused\": true}" : ", \"focused\": false}";
    WriteLine(line_);
  }
  session_->Focus(focused);
}

void SessionRecorder::Back() {
  if (out_.is_open()) {
    Open(EnumName(RecordedStep::Kind::Back));
    line_ += '}';
    WriteLine(line_);
  }
  session_->Back();
}

void SessionRecorder::Quit() {
  const bool first = !session_->quitSent();
  if (out_.is_open() && first) {
    Open("Quit");
    line_ += '}';
    WriteLine(line_);
  }
  session_->Quit();
  // What the quit saved is part of the session: the checks come after it.
  if (first) Finish();
}

void SessionRecorder::RecordAction(std::string_view text) {
  if (!out_.is_open()) return;
  // Only actions a replay can play: a line the script reader accepts, and no finger or recorded
  // step (those are the player's own input, recorded where the host hands it over).
  const nlohmann::ordered_json given = nlohmann::ordered_json::parse(text, nullptr, false);
  std::string problem;
  if (given.is_discarded() || !given.is_object()) problem = "not a JSON object";
  else if (given.contains("at")) problem = "carries its own \"at\"";
  if (problem.empty()) {
    // Written as the recorder writes every line: "at" first, then the action as given.
    std::string dumped = "{\"at\": ";
    AppendNumber(dumped, NowStamp());
    for (const auto& [k, v] : given.items())
      dumped += ", " + JsonText(k) + ": " + v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    dumped += '}';
    std::string why;
    const auto parsed = ParseScript(dumped, "action", &why);
    if (!parsed || parsed->steps.size() != 1) problem = why;
    else if (parsed->steps[0].finger || parsed->steps[0].recorded) problem = "is not an action a debug tool runs";
    else {
      FlushFrames();
      NoteScreen();
      WriteLine(dumped);
      return;
    }
  }
  eng::log::Warning("recording: action " + std::string(text) + " left out: " + problem);
}

bool SessionRecorder::Finish(std::string* error) {
  if (!out_.is_open()) return !failed_;
  eng::recording::SetRecorder(nullptr);
  FlushFrames();
  const SaveEntries end = LocalSave::Entries();
  std::map<std::string_view, const SaveValue*> before;
  for (const auto& [k, v] : start_) before.emplace(k, &v);
  const std::string at = [&] {
    std::string s;
    AppendNumber(s, NowStamp());
    return s;
  }();
  int checks = 0;
  for (const auto& [k, v] : end) {
    const auto it = before.find(k);
    if (it != before.end()) {
      const bool same = *it->second == v;
      before.erase(it);
      if (same) continue;
    }
    const std::string equals = EqualsText(v);
    if (equals.empty()) {
      WriteLine("# " + JsonText(k) + " holds a value no check can state");
      continue;
    }
    WriteLine("{\"at\": " + at + ", \"do\": \"Expect\", \"key\": " + JsonText(k) + ", \"equals\": " + equals + "}");
    ++checks;
  }
  for (const auto& [k, v] : before) WriteLine("# " + JsonText(std::string(k)) + " was removed");
  out_.flush();
  const bool ok = !failed_ && static_cast<bool>(out_);
  out_.close();
  if (ok) eng::log::Info("carworks: recording written to " + file_.string() + " (" + std::to_string(checks) + " save keys changed)");
  else eng::log::Error("carworks: the recording " + file_.string() + " could not be written completely");
  if (!ok && error) *error = "cannot write " + file_.string();
  return ok;
}

}  // namespace cw
