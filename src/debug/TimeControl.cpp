/*
 * Runs zero or more game steps per host frame and records that frame's times in a ring buffer,
 * held frames included.
 */
#include "debug/TimeControl.hpp"

#include <algorithm>

namespace cw::panel {

void TimeControl::SetSpeed(int framesPerFrame) {
  if (std::find(kSpeeds.begin(), kSpeeds.end(), framesPerFrame) != kSpeeds.end()) speed_ = framesPerFrame;
}

void TimeControl::Step(float dt) {
  int steps = speed_;
  if (held_) {
    steps = stepOnce_ ? 1 : 0;
    stepOnce_ = false;
  }
  const auto begin = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) game_.Step(dt);
  gameFrames_ += steps;
  frameMs_[next_] = dt * 1000.0f;
  stepMs_[next_] = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - begin).count();
  // After slot 239 comes slot 0, so a full history overwrites its oldest sample.
  next_ = (next_ + 1) % kHistory;
  count_ = std::min(count_ + 1, kHistory);
}

}  // namespace cw::panel
