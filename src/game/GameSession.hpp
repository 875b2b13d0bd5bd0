#pragma once
// One run of the game, whatever hosts it: the window, the headless loop, the script player,
// tests and benchmarks all start, step and stop the game through a GameSession, so none of them
// repeats the start-up or the order of the engine's notifications.
//
// Lifetime: construct with a configuration, Start() once, then any number of Step / Pause /
// Focus calls, Quit() when the app closes, Shutdown() last. Start() begins from a fresh world
// (ResetWorld), so a second session may follow the first in the same process and plays exactly
// as it would in a fresh one. One session runs at a time: the world it drives is process-wide.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/DataFolderLock.hpp"
#include "platform/host/EngineReset.hpp"
#include "platform/host/FrameSink.hpp"
#include "services/SDKBundle.hpp"

namespace cw {

enum class SaveBackend {
  File,     // save.db (SQLite) in the data directory, each frame's changes committed together
  Memory,   // an in-memory store, gone at Shutdown
  Browser,  // save.db in a browser's synced folder: as File, with a rollback journal so the
            // page's storage sync copies one file (the host syncs after each commit)
};

struct SessionConfig {
  /// Saves go here (File backends), and the log and analytics unless `stateDir` is set. Created
  /// when needed; when empty, the File backends keep everything in memory.
  std::filesystem::path dataDir;
  /// The log and analytics files, when they belong elsewhere than the saves (the desktop keeps
  /// them in $XDG_STATE_HOME). Empty: the data directory.
  std::filesystem::path stateDir;
  SaveBackend save = SaveBackend::File;
  AnalyticsSink analytics = AnalyticsSink::File;
  /// carworks.log in the state directory; the log always goes to stderr and captures as well.
  bool logFile = true;
  /// The asset folder (tables, templates, windows).
  std::filesystem::path assets = "assets";
  /// Seed of the random generator.
  std::uint64_t seed = eng::kDefaultRandomSeed;
  /// Unset: the wall clock is the system's. Set: it reads this many seconds since 1970 at the
  /// start and then follows game time, so a run is repeatable.
  std::optional<double> clockStart;
  /// Whether the stand-in advertisements can be shown.
  bool adsAvailable = true;
  /// The --lang option: this run's language ("en", "zh-Hans", or a locale such as "zh_CN"),
  /// ahead of the saved choice and not saved. Empty: none (core/LanguageSetting.hpp).
  std::string language;
  /// The system's locale ("zh_CN.UTF-8", "en-US"); empty when the host has none.
  std::string systemLocale;
  /// Names the host in the log ("carworks: headless run ended after 180 frames").
  std::string hostName = "game";
};

class GameSession final : public eng::FrameSink {
 public:
  using FrameEndHook = std::function<void(GameSession&)>;

  explicit GameSession(SessionConfig config);
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;
  /// Shuts down if still running (without the quit notification: call Quit() for that).
  ~GameSession() override;

  /// Resets the world, opens the log file, the save store and analytics, applies the settings
  /// and creates the start-up behaviour in the first scene (its first frame is the next Step).
  /// False when the save store cannot be opened: the game still runs, keeping nothing. Also
  /// false, with refusal() saying why, when another process holds the data folder: then nothing
  /// is started and the host must not step the session.
  bool Start();
  /// Why Start() refused to run (another Carworks process holds the data folder), else empty.
  const std::string& refusal() const { return refusal_; }
  /// One frame of `dt` seconds, then every frame-end hook in the order added, then the commit of
  /// the frame's save writes (LocalSave::CommitFrame).
  void Step(float dt) override;
  /// Steps up to `frames` frames of `dt` seconds, stopping once the quit notification has gone
  /// out (a script's Quit). Returns the frames stepped.
  std::int64_t RunFrames(float dt, std::int64_t frames);
  /// The engine's notifications, in the engine's order: a pause or a lost focus sends the save
  /// request just as on a phone. Quit is delivered at most once.
  void Pause(bool paused) override;
  void Focus(bool focused) override;
  void Quit() override;
  /// Presses the back button of the topmost window that has one (ui/WindowMgr::PressBack).
  void Back() override;
  /// Logs the run's end, closes the save store, the log file and the analytics file. The world
  /// stays as it was until the next Start (tests may inspect it); a new session may start.
  void Shutdown();

  /// Runs after every frame, in the order added; the place for per-frame work outside the scene
  /// (the script player, committing a frame's save writes, a browser's main-loop bookkeeping).
  /// Add hooks before the run; a hook may not add or remove hooks.
  void AddFrameEndHook(FrameEndHook hook);

  const SessionConfig& config() const { return config_; }
  bool running() const { return running_; }
  bool quitSent() const { return quitSent_; }
  /// Frames stepped since Start.
  std::int64_t frames() const { return frames_; }
  /// Seconds of game time since Start.
  double gameSeconds() const;

 private:
  SessionConfig config_;
  DataFolderLock folderLock_;
  std::string refusal_;
  std::vector<FrameEndHook> frameEnd_;
  std::int64_t frames_ = 0;
  bool running_ = false;
  bool quitSent_ = false;
};

}  // namespace cw
