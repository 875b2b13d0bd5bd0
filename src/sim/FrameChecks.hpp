#pragma once
// The rules the game must keep after every frame, checked from the outside: requirement
// counters, resource stock, build queues, levels, and that no build with all its material stalls.
// A clean pass allocates nothing; only a violation builds its report.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cw {

struct Violation {
  std::string rule;   // short rule name, e.g. "requirement.left"
  std::string state;  // the state that broke it, in words and numbers
};

class FrameChecks {
 public:
  /// Frames a finished build may still show as collecting, and slack on the construction timer,
  /// before it counts as stalled.
  static constexpr int kSlackFrames = 2;

  /// Sizes the per-build trackers from the managers' records (after start-up).
  void Bind();
  /// Checks the game as it stands after a frame. `gameTime` is the game's own clock (seconds),
  /// `dt` the frame time. `extraStock` is what rewards granted on top of a refill.
  std::optional<Violation> Check(double gameTime, double dt, std::int64_t extraStock = 0);

 private:
  struct Tracker {
    int state = -1;
    double since = 0.0;
  };
  std::vector<Tracker> facilities_;
  std::vector<Tracker> parts_;
  bool bound_ = false;
};

}  // namespace cw
