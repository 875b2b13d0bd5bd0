#pragma once
// The game as a simulation plays it: the game's own session in a data directory of the run's own, with a wall clock that moves on while the player is away, driven
// in fixed 1/60 s frames. One per process (the game's managers are process-wide).
#include <cstdint>
#include <filesystem>

#include "core/DataFolderLock.hpp"
#include <memory>
#include <optional>
#include <string>

#include "game/GameSession.hpp"

namespace cw {

/// Wall clock at the start of every run (2026-01-01 08:00:00 UTC): runs repeat, and the day
/// starts in the morning.
inline constexpr double kSimClockStart = 1767254400.0;
/// Frame time of every simulation, the game's own (seconds).
inline constexpr float kSimFrameSeconds = 1.0f / 60.0f;

struct SimGameSetup {
  /// Where the run keeps its store and log ("<workDir>/data"); empty: a temporary directory,
  /// removed when the game stops.
  std::string workDir;
  /// A data directory whose save.db the run continues from (copied; never written).
  std::string continueFrom;
  /// Asset folder; empty keeps the current root.
  std::string assets;
  std::uint64_t seed = 1;
};

class SimGame {
 public:
  SimGame() = default;
  ~SimGame();
  SimGame(const SimGame&) = delete;
  SimGame& operator=(const SimGame&) = delete;

  /// Starts the game; false, with `error` set, when the store cannot be prepared.
  bool Start(const SimGameSetup& setup, std::string* error);
  /// One frame.
  void Frame() { session_->Step(kSimFrameSeconds); }
  /// The phone is put down for `seconds` (focus lost, paused) and picked up again (resumed,
  /// focus back) with the wall clock moved on.
  void Away(double seconds);
  /// Simulated seconds since the start: game time plus time away.
  double Now() const;
  /// The quit notification, then the store and the log are closed. Safe to call twice.
  void Stop();

 private:
  std::filesystem::path dir_;
  // The player's folder a run continues from, held (shared) for the run: no game writes it while
  // the simulation reads it.
  DataFolderLock continueLock_;
  bool temporary_ = false;
  std::optional<GameSession> session_;
  double away_ = 0.0;
};

}  // namespace cw
