/*
 * Turns a recorded script back into a session run. The free functions work before the first frame:
 * they read the header, refuse other assets or tables, fill an empty data folder with the recorded
 * save and copy the settings. NextFrame then pulls steps from the reader in file order, applies
 * input, actions and checks as they come, and hands back one frame time per call for the caller to
 * step the session with. The first failure is kept in failure_ and ends the replay, so an empty
 * failure_ after the last step means success.
 */
#include "app/Replay.hpp"

#include <utility>

#include "app/Fingerprint.hpp"
#include "app/Script.hpp"
#include "core/DataFolderLock.hpp"
#include "core/LocalSave.hpp"
#include "core/SaveStore.hpp"
#include "game/GameSession.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/log/Log.hpp"
#include "platform/time/Time.hpp"
#include "ui/FingerScript.hpp"
#include "ui/SettingsWindow.hpp"

namespace cw {

namespace {

// Reverses the recorder's StepOf. The default also takes kinds that are no pointer event, so Apply
// calls this for the four pointer kinds only.
eng::PointerPhase PhaseOf(RecordedStep::Kind kind) {
  switch (kind) {
    case RecordedStep::Kind::Press: return eng::PointerPhase::Press;
    case RecordedStep::Kind::Move: return eng::PointerPhase::Move;
    case RecordedStep::Kind::Release: return eng::PointerPhase::Release;
    default: return eng::PointerPhase::Cancel;
  }
}

}  // namespace

// Only the first step is read. A file that cannot be opened gives the same empty result as an
// ordinary script, since no error text is asked for.
std::optional<RecordingHeader> ReadRecordingHeader(const std::string& path) {
  ScriptReader reader;
  if (!reader.Open(path, nullptr)) return std::nullopt;
  ScriptStep step;
  if (reader.Next(step, nullptr) != ScriptReader::Read::Step) return std::nullopt;
  if (!step.recorded || step.recorded->kind != RecordedStep::Kind::Recording) return std::nullopt;
  return step.recorded->header;
}

std::string ReplayRefusal(const RecordingHeader& h, const std::filesystem::path& assets) {
  const AssetPrints here = AssetFingerprint(assets);
  if (!here.error.empty()) return here.error;
  // Tables are compared first, so a recording that differs in both is refused for its tables.
  if (h.tables != here.tables)
    return "it was recorded with other design tables (fingerprint " + h.tables + "; this build's " + here.tables + ")";
  if (h.assets != here.assets)
    return "it was recorded with other assets (fingerprint " + h.assets + "; this build's " + here.assets + ")";
  if (h.version != SettingsWindow::Version())
    eng::log::Warning("replay: recorded by carworks " + h.version + ", replayed by " + std::string(SettingsWindow::Version()) +
                      "; the checks at its end tell whether the game still plays the same");
  return {};
}

std::string PlaceStartSave(const RecordingHeader& h, const std::filesystem::path& dataDir) {
  if (!h.start || h.start->empty()) return {};
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  std::string error;
  DataFolderLock lock;
  // Taken before the store is looked at, so the test for emptiness and the write happen under one
  // exclusive lock.
  if (!lock.Acquire(dataDir, DataFolderLock::Mode::Exclusive, &error)) return error;
  const std::filesystem::path db = dataDir / LocalSave::kFileName;
  // exists() follows links and is false for a dangling one; is_symlink sends that case through the
  // read-only look too, not straight to the writing open.
  if (std::filesystem::exists(db, ec) || std::filesystem::is_symlink(db, ec)) {
    SaveStore store;
    SaveEntries held;
    if (store.Open(db.string(), SaveStore::Journal::Wal, SaveStore::Access::ReadOnly, &error) != SaveStore::OpenResult::ReadOnly ||
        !store.ReadAll(&held, &error))
      return "cannot read the save store " + db.string() + ": " + error;
    // A store file without keys counts as empty and is filled below.
    if (!held.empty()) return {};
  }
  const LocalSave::OpenResult opened = LocalSave::OpenChecked(db, &error);
  // ReplaceAll runs only on a store opened Ok. Another open result may leave the error text empty,
  // hence the "read-only" wording below.
  const bool ok = opened == LocalSave::OpenResult::Ok && LocalSave::ReplaceAll(*h.start, &error);
  LocalSave::Close();
  if (!ok) return "cannot put the recorded session's save into " + db.string() + ": " + (error.empty() ? "read-only" : error);
  return {};
}

void ApplyRecordingSettings(const RecordingHeader& h, SessionConfig& config) {
  config.seed = h.seed;
  config.clockStart = h.clock;
  config.adsAvailable = h.ads;
}

Replay::Replay(std::string path, RecordingHeader header, GameSession& session)
    : path_(std::move(path)), header_(std::move(header)), session_(&session) {}

// Compares the live save, so it has to run before frames change it.
bool Replay::CheckStart(std::string* refusal) const {
  const SaveEntries here = LocalSave::Entries();
  const std::string print = SaveFingerprint(here);
  if (print == header_.save) return true;
  if (refusal)
    *refusal = "the recorded session began from another save (" + std::to_string(header_.saveKeys) + " keys, fingerprint " +
               header_.save + "); this data folder holds " + std::to_string(here.size()) + " keys (fingerprint " + print +
               (header_.start ? "): replay into an empty data folder, which is given the save the recording carries"
                              : "): replay into a data folder holding the save it began from");
  return false;
}

Replay::~Replay() {
  // Without a first NextFrame the host size was never captured, and restoring would set 0 x 0.
  if (started_ && !keepHostScreen_) {
    eng::Screen::width = hostWidth_;
    eng::Screen::height = hostHeight_;
  }
}

std::optional<float> Replay::NextFrame() {
  if (done_) return std::nullopt;
  if (!started_) {
    started_ = true;
    hostWidth_ = eng::Screen::width;
    hostHeight_ = eng::Screen::height;
    if (!keepHostScreen_) {
      eng::Screen::width = header_.width;
      eng::Screen::height = header_.height;
    }
    reader_ = std::make_unique<ScriptReader>();
    checks_ = std::make_unique<FingerRunner>();
    if (!reader_->Open(path_, &failure_)) {
      done_ = true;
      return std::nullopt;
    }
  }
  ScriptStep step;
  for (;;) {
    // With Frames of two times, a Press, then Frames of one, calls 1 and 2 return the first two;
    // call 3 finds nextFrame_ at 2, applies the Press and returns the third. Closing checks run in
    // the call that returns nothing.
    if (nextFrame_ < frames_.size()) return frames_[nextFrame_++];
    const ScriptReader::Read r = reader_->Next(step, &failure_);
    if (r != ScriptReader::Read::Step) {
      if (r == ScriptReader::Read::Bad) eng::log::Error(failure_);
      done_ = true;
      return std::nullopt;
    }
    if (step.recorded && step.recorded->kind == RecordedStep::Kind::Frames) {
      frames_ = std::move(step.recorded->frames);
      nextFrame_ = 0;
    } else if (!Apply(step)) {
      done_ = true;
      return std::nullopt;
    }
  }
}

bool Replay::Apply(const ScriptStep& step) {
  const std::string where = path_ + ":" + std::to_string(step.line);
  if (step.recorded) {
    const RecordedStep& in = *step.recorded;
    switch (in.kind) {
      case RecordedStep::Kind::Recording:
      case RecordedStep::Kind::Frames: break;
      case RecordedStep::Kind::Press:
      case RecordedStep::Kind::Move:
      case RecordedStep::Kind::Release:
      case RecordedStep::Kind::Cancel:
        // Uses the screen size in force now: at 540 x 960 the reference centre (540, 960) lands on
        // pixel (270, 480).
        session_->Pointer({PhaseOf(in.kind), ReferenceToPixels(in.point, eng::Screen::width, eng::Screen::height)});
        break;
      case RecordedStep::Kind::Back: session_->Back(); break;
      case RecordedStep::Kind::TimeScale: eng::Time::timeScale = in.scale; break;
      case RecordedStep::Kind::Screen:
        if (!keepHostScreen_) {
          eng::Screen::width = in.width;
          eng::Screen::height = in.height;
        }
        break;
    }
    return true;
  }
  if (step.finger) {
    // Only Expect steps reach here (the reader refuses other finger steps in a recording).
    if (checks_->Run(*step.finger, session_->gameSeconds(), where, &failure_) == FingerRunner::Status::Failed) {
      failure_ = "the replay differs from the recording: " + failure_;
      eng::log::Error(failure_);
      return false;
    }
    return true;
  }
  // Pause, Focus, Quit and debug tools' actions are ordinary script steps and go this way.
  PlayAction(step, *session_, where);
  return true;
}

// A frame time of 0 is still a value and does not end the loop.
bool Replay::Run() {
  while (const std::optional<float> dt = NextFrame()) session_->Step(*dt);
  return failure_.empty();
}

}  // namespace cw
