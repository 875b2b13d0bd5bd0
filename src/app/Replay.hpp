#pragma once
// Replays a recording (carworks --record), headless or in a window: the session gets the recorded frame times and
// every recorded input at the very point between frames where the player's host handed it over,
// so the same code runs as when the player played. The recording's closing Expect steps then
// check every save key the session changed; the first that differs fails the replay, naming the
// key with the value recorded and the value replayed.
//
// Before anything runs, a recording made with other assets or design tables is refused, and so is
// a data folder that does not hold the save the recorded session began from (an empty one is
// given that save, which the recording carries).
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/RecordedInput.hpp"
#include "platform/host/FrameSink.hpp"

namespace cw {

class GameSession;
struct SessionConfig;

/// The header of the script file at `path` when it is a recording (its first step is Recording),
/// else nothing. The file must have passed LoadScript.
std::optional<RecordingHeader> ReadRecordingHeader(const std::string& path);
/// Why this build may not replay the recording (its assets or tables differ, or cannot be read),
/// or empty. A differing game version is only logged: the checks at the end tell whether it matters.
std::string ReplayRefusal(const RecordingHeader& header, const std::filesystem::path& assets);
/// Puts the save the recorded session began from into `dataDir` when the recording carries one
/// and the folder holds no save yet; a folder holding a save is never changed (Replay::CheckStart
/// then tells whether it is the right one). Empty, or why the save could not be put there.
std::string PlaceStartSave(const RecordingHeader& header, const std::filesystem::path& dataDir);
/// The recorded session's settings: seed, wall clock, advertisements.
void ApplyRecordingSettings(const RecordingHeader& header, SessionConfig& config);

class ScriptReader;
class FingerRunner;
struct ScriptStep;

class Replay {
 public:
  /// `session` must be started and not stepped yet; it must outlive the replay.
  Replay(std::string path, RecordingHeader header, GameSession& session);
  ~Replay();
  Replay(const Replay&) = delete;
  Replay& operator=(const Replay&) = delete;
  /// False, with `refusal` saying why, when the session's save is not the one the recording
  /// began from (replay into an empty data folder, or one holding that save).
  bool CheckStart(std::string* refusal) const;
  /// In a window the host owns the screen's size: the recorded one (and its changes) is not
  /// imposed. Call before the first frame.
  void KeepHostScreen() { keepHostScreen_ = true; }
  /// Applies every step up to the next recorded frame (input, actions, checks) and returns that
  /// frame's time; the caller steps the session with it. Nothing once the recording has played
  /// out or failed (failure()).
  std::optional<float> NextFrame();
  /// Plays the whole recording headless. False when a check failed or the file could not be read
  /// any more; failure() says why.
  bool Run();
  /// Every step played, or the replay failed.
  bool Done() const { return done_; }
  const std::string& failure() const { return failure_; }

 private:
  /// Applies one step that is not a frame; false when it failed the replay.
  bool Apply(const ScriptStep& step);
  std::string path_;
  RecordingHeader header_;
  GameSession* session_;
  bool keepHostScreen_ = false;
  bool started_ = false;
  bool done_ = false;
  int hostWidth_ = 0, hostHeight_ = 0;  // the screen as it was, put back when the replay ends
  std::unique_ptr<ScriptReader> reader_;
  std::unique_ptr<FingerRunner> checks_;
  std::vector<float> frames_;  // the Frames step being played
  std::size_t nextFrame_ = 0;
  std::string failure_;
};

/// What a window hands the game while it shows a replay: its frames and its quit only. The
/// viewer's own mouse, keys and focus would change what is replayed.
class ReplayViewSink final : public eng::FrameSink {
 public:
  explicit ReplayViewSink(eng::FrameSink& session) : session_(&session) {}
  void Step(float dt) override { session_->Step(dt); }
  void Pause(bool) override {}
  void Focus(bool) override {}
  void Quit() override { session_->Quit(); }
  void Back() override {}
  void Pointer(const eng::PointerEvent&) override {}

 private:
  eng::FrameSink* session_;
};

}  // namespace cw
