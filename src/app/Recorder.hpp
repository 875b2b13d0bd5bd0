#pragma once
// Records a played session (carworks --record FILE) as a script a replay plays back to the same
// save: the recorder is the sink a host drives instead of the game session, so it hears every
// input exactly as the host hands it over (frame times, pointer events in reference-screen
// pixels, the back key, pause and focus, the quit, and the time scale a debug tool set) and passes each one on unchanged. Debug tools
// add the script actions they run through eng::recording::NoteAction. When the session quits, the
// recording ends with one Expect step per save key that changed since it began.
// The format is a script's (docs/script-input.md), headed by a Recording step.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/RecordedInput.hpp"
#include "core/SaveValue.hpp"
#include "platform/host/FrameSink.hpp"
#include "platform/input/ActionRecorder.hpp"

namespace cw {

class GameSession;
struct SessionConfig;

/// What a recorded session must fix that a plain run leaves to the moment: the wall clock starts
/// now (unless given) and then follows game time, so the replay sees the same times.
void PrepareForRecording(SessionConfig& config);

class SessionRecorder final : public eng::FrameSink, public eng::ActionRecorder {
 public:
  SessionRecorder(GameSession& session, std::filesystem::path file);
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;
  /// A recording still open (its session never quit through this sink) is closed without checks.
  ~SessionRecorder() override;

  /// Opens the file (replacing it) and writes the header: the game version, the asset and table
  /// fingerprints, the session's settings, the screen and the save as it stands. Call after the
  /// session's Start, before its first frame. False, with `error`, when the file cannot be written
  /// or the assets read; nothing is recorded then and the sink still passes everything on.
  bool Begin(std::string* error);
  /// Writes the Expect steps for the save keys changed since Begin and closes the file; nothing is
  /// recorded after. The session's quit calls it; a host that stops recording earlier (the page's
  /// download button) calls it itself. False when the file could not be written completely.
  bool Finish(std::string* error = nullptr);
  bool recording() const { return out_.is_open(); }
  const std::filesystem::path& file() const { return file_; }

  // eng::FrameSink: each call is written down, then passed to the session.
  void Step(float dt) override;
  void Pause(bool paused) override;
  void Focus(bool focused) override;
  void Quit() override;
  void Back() override;
  void Pointer(const eng::PointerEvent& e) override;
  // eng::ActionRecorder: a debug tool's action, checked as a script line, written at this point.
  void RecordAction(std::string_view line) override;

 private:
  void FlushFrames();
  void NoteScreen();
  void NoteTimeScale();
  void WriteLine(std::string_view text);
  /// `{"at": <now>, "do": "<name>"` without the closing brace.
  void Open(std::string_view name);
  double NowStamp() const;

  GameSession* session_;
  std::filesystem::path file_;
  std::ofstream out_;
  bool failed_ = false;
  SaveEntries start_;
  std::vector<float> frames_;  // frame times not written yet (at most kFramesPerLine)
  double framesAt_ = 0.0;      // game time before the first of them
  int width_ = 0, height_ = 0;  // the screen as last written
  float timeScale_ = 1.0f;      // the time scale as last written
  std::string line_;            // the line being written, its room reused
};

}  // namespace cw
