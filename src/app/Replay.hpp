#pragma once
// Replays a recording (carworks --record) headless: the session gets the recorded frame times and
// every recorded input at the very point between frames where the player's host handed it over,
// so the same code runs as when the player played. The recording's closing Expect steps then
// check every save key the session changed; the first that differs fails the replay, naming the
// key with the value recorded and the value replayed.
//
// Before anything runs, a recording made with other assets or design tables is refused, and so is
// a data folder that does not hold the save the recorded session began from.
#include <filesystem>
#include <optional>
#include <string>

#include "app/RecordedInput.hpp"

namespace cw {

class GameSession;
struct SessionConfig;

/// The header of the script file at `path` when it is a recording (its first step is Recording),
/// else nothing. The file must have passed LoadScript.
std::optional<RecordingHeader> ReadRecordingHeader(const std::string& path);
/// Why this build may not replay the recording (its assets or tables differ, or cannot be read),
/// or empty. A differing game version is only logged: the checks at the end tell whether it matters.
std::string ReplayRefusal(const RecordingHeader& header, const std::filesystem::path& assets);
/// The recorded session's settings: seed, wall clock, advertisements.
void ApplyRecordingSettings(const RecordingHeader& header, SessionConfig& config);

class Replay {
 public:
  /// `session` must be started and not stepped yet; it must outlive the replay.
  Replay(std::string path, RecordingHeader header, GameSession& session);
  /// False, with `refusal` saying why, when the session's save is not the one the recording
  /// began from (replay into an empty data folder, or one holding that save).
  bool CheckStart(std::string* refusal) const;
  /// Plays every step in file order and leaves the screen size as it found it. False when a check
  /// failed or the file could not be read any more; failure() says why.
  bool Run();
  const std::string& failure() const { return failure_; }

 private:
  std::string path_;
  RecordingHeader header_;
  GameSession* session_;
  std::string failure_;
};

}  // namespace cw
