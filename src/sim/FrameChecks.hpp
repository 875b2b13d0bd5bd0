#pragma once
// The rules the game must keep after every frame, checked from the outside: requirement
// counters, resource stock, build queues, levels, and progress: no build with all its material
// stalls and no worker sits on a task.
// A clean pass allocates nothing; only a violation builds its report.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cw {

class MaterialLedger;

struct Violation {
  std::string rule;   // short rule name, e.g. "requirement.left"
  std::string state;  // the state that broke it, in words and numbers
};

class FrameChecks {
 public:
  /// Frames a finished build may still show as collecting, and slack on the construction timer,
  /// before it counts as stalled.
  static constexpr int kSlackFrames = 2;
  /// Longest a worker may hold a task without its state changing (game seconds).
  static constexpr double kWorkerStallSeconds = 60.0;

  /// Sizes the per-build trackers from the managers' records (after start-up).
  void Bind();
  /// Checks the game as it stands after a frame. `gameTime` is the game's own clock (seconds),
  /// `dt` the frame time. `materialGrants` counts the rewards so far that put material into the
  /// resource points: each lets both points' stock rise once beyond a refill.
  std::optional<Violation> Check(double gameTime, double dt, int materialGrants = 0);
  /// Conservation of material: nothing is delivered that was not taken from a resource point, and
  /// what was taken and not delivered fits in the crew's open tasks.
  static std::optional<Violation> CheckMaterial(const MaterialLedger& ledger);

 private:
  struct Tracker {
    int state = -1;
    double since = 0.0;
  };
  std::vector<Tracker> facilities_;
  std::vector<Tracker> parts_;
  std::vector<Tracker> workers_;
  struct Stock {
    int last = -1;
    int lastLevel = -1;  // the point's level after the last frame
    int grantsUsed = 0;
  };
  Stock stock_[2];
  bool bound_ = false;
};

}  // namespace cw
