#pragma once
// The stage every screenshot tool plays its pictures on: a window of the picture's size and a
// game whose save lives in memory (so a shot starts from the save the tool writes and leaves
// nothing on disk), analytics kept in memory, no log file, and a wall clock fixed at start so the
// same shot draws the same pixels on every run.
#include <filesystem>
#include <functional>
#include <optional>

#include "game/GameSession.hpp"
#include "platform/window/WindowHost.hpp"

namespace shots {

/// The frame step every shot is played at, seconds.
inline constexpr float kStep = 1.0f / 30.0f;

struct ShotSetup {
  const char* tool = "shots";  ///< names the run in the log and heads error lines
  std::filesystem::path assets;
  int width = 540, height = 960;  ///< the window's size, pixels
  bool adsAvailable = true;  ///< false: no interstitial ever covers the screens
};

class ShotGame {
 public:
  /// Opens the window; when it does not open, ok() is false and the reason is on stderr.
  explicit ShotGame(const ShotSetup& setup);
  /// Shuts the game down (if Start ran), then closes the window.
  ~ShotGame();
  ShotGame(const ShotGame&) = delete;
  ShotGame& operator=(const ShotGame&) = delete;

  bool ok() const { return host_.isOpen(); }
  /// Starts the game, runs `save` before its first frame (where the managers load the store) and
  /// hands the window's frames to the game.
  void Start(const std::function<void()>& save);
  /// One frame of kStep.
  void Frame() { host_.Frame(kStep); }
  /// One frame of kStep, written to `file` as PNG; true when the file is there.
  bool Capture(const std::filesystem::path& file);

  eng::WindowHost& host() { return host_; }
  cw::GameSession& game() { return *game_; }

 private:
  eng::WindowHost host_;
  std::optional<cw::GameSession> game_;  // made once the window is open
};

}  // namespace shots
