#pragma once
// A game recorded as carworks --record records it, and a recording replayed as carworks --script
// replays it (headless, or in a window), for the suites that check a replay gives the same save.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/Recorder.hpp"
#include "app/Replay.hpp"
#include "app/Script.hpp"
#include "core/SaveTransfer.hpp"
#include "game/GameSession.hpp"
#include "platform/window/WindowHost.hpp"

namespace cwtest {

/// A session in `dataDir` with the shipped assets, no log file and no analytics.
inline cw::SessionConfig SessionIn(const std::filesystem::path& dataDir, const std::string& hostName) {
  cw::SessionConfig c;
  c.dataDir = dataDir;
  c.assets = CW_ASSETS_DIR;
  c.logFile = false;
  c.analytics = cw::AnalyticsSink::None;
  c.hostName = hostName;
  return c;
}

/// A game in `dataDir` with its recorder in front, writing `file`. A host (or the test) drives
/// `recorder()`, or something in front of it.
class RecordedSession {
 public:
  RecordedSession(const std::filesystem::path& dataDir, const std::filesystem::path& file, const std::string& hostName)
      : session_(RecordingConfig(dataDir, hostName)), recorder_(session_, file) {}

  /// Starts the game and the recording; false (with why) when either refuses.
  bool Begin(std::string* why) {
    if (!session_.Start()) {
      *why = "the session did not start: " + session_.refusal();
      return false;
    }
    return recorder_.Begin(why);
  }
  cw::GameSession& session() { return session_; }
  cw::SessionRecorder& recorder() { return recorder_; }

  /// Ends the run as every host does, with the quit through `front` (what stands before the
  /// recorder; null: the recorder itself), which writes the recording's Expect steps; returns the
  /// save's export.
  std::string Finish(eng::FrameSink* front = nullptr) {
    (front ? *front : static_cast<eng::FrameSink&>(recorder_)).Quit();
    std::string save = cw::ExportSaveJson();
    session_.Shutdown();
    return save;
  }

 private:
  static cw::SessionConfig RecordingConfig(const std::filesystem::path& dataDir, const std::string& hostName) {
    cw::SessionConfig c = SessionIn(dataDir, hostName);
    cw::PrepareForRecording(c);
    return c;
  }
  cw::GameSession session_;
  cw::SessionRecorder recorder_;
};

struct Replayed {
  std::string refusal;  // why the replay was refused, or empty
  bool played = false;  // played to its end with every expectation met
  std::string failure;
  std::string save;  // the export once the replayed session had quit
};

/// Replays `file` into `dataDir` with `assets`, as carworks --script does: headless, or in
/// `window` (the recorded frames, the viewer's input ignored). `change` (optional) runs after
/// every frame of the replayed session.
inline Replayed ReplayRecording(const std::filesystem::path& file, const std::filesystem::path& assets, const std::filesystem::path& dataDir,
                                const std::string& hostName, std::function<void()> change = {}, eng::WindowHost* window = nullptr) {
  Replayed out;
  std::string error;
  EXPECT_TRUE(cw::LoadScript(file.string(), &error)) << error;
  const auto header = cw::ReadRecordingHeader(file.string());
  EXPECT_TRUE(header);
  if (!header) return out;
  out.refusal = cw::ReplayRefusal(*header, assets);
  if (!out.refusal.empty()) return out;
  cw::SessionConfig config = SessionIn(dataDir, hostName);
  config.assets = assets;
  cw::ApplyRecordingSettings(*header, config);
  out.refusal = cw::PlaceStartSave(*header, dataDir);
  if (!out.refusal.empty()) return out;
  cw::GameSession session(config);
  if (change) session.AddFrameEndHook([change](cw::GameSession&) { change(); });
  session.Start();
  cw::Replay replay(file.string(), *header, session);
  if (!replay.CheckStart(&out.refusal)) {
    session.Shutdown();
    return out;
  }
  if (window) {
    replay.KeepHostScreen();
    cw::ReplayViewSink viewer(session);
    window->SetFrameSink(viewer);
    eng::RunLimits limits;
    limits.frameSource = [&replay] { return replay.NextFrame(); };
    window->Run(limits);
    window->SetFrameSink(eng::EngineFrames());
    out.played = replay.Done() && replay.failure().empty();
  } else {
    out.played = replay.Run();
  }
  out.failure = replay.failure();
  session.Quit();
  out.save = cw::ExportSaveJson();
  session.Shutdown();
  return out;
}

}  // namespace cwtest
