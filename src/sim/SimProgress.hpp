#pragma once
// The progress line of a long simulation on standard error: simulated time, speed in simulated
// seconds per wall second, and the time left. Silent when standard error is not a terminal, and
// for runs that end within a second.
#include <chrono>
#include <cstdint>

namespace cw {

class SimProgress {
 public:
  /// `enabled` false keeps it silent whatever standard error is.
  SimProgress(double endSeconds, bool enabled);
  /// Cheap enough to call every frame: looks at the wall clock every 1024 calls.
  void Update(double simSeconds) {
    if ((++calls_ & 1023u) == 0) Draw(simSeconds);
  }
  /// Clears the line.
  void Finish();

 private:
  void Draw(double simSeconds);
  double end_;
  bool enabled_;
  bool drawn_ = false;
  std::uint32_t calls_ = 0;
  std::chrono::steady_clock::time_point start_, lastDraw_;
};

}  // namespace cw
