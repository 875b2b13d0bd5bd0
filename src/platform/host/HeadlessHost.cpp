#include "platform/host/HeadlessHost.hpp"

#include <cmath>

#include "platform/host/FrameDriver.hpp"

namespace eng {

HeadlessHost::HeadlessHost(float frameSeconds) : frameSeconds_(frameSeconds > 0.0f ? frameSeconds : 1.0f / 60.0f) {}

void HeadlessHost::RunFrames(std::int64_t frames, const std::function<void(std::int64_t)>& afterFrame) {
  for (std::int64_t i = 0; i < frames; ++i) {
    FrameDriver::Step(frameSeconds_);
    if (afterFrame) afterFrame(i);
  }
}

std::int64_t HeadlessHost::FramesFor(double seconds) const {
  if (seconds <= 0.0) return 0;
  return static_cast<std::int64_t>(std::ceil(seconds / static_cast<double>(frameSeconds_) - 1e-9));
}

void HeadlessHost::RunSeconds(double seconds, const std::function<void(std::int64_t)>& afterFrame) {
  RunFrames(FramesFor(seconds), afterFrame);
}

void HeadlessHost::Pause(bool paused) { FrameDriver::Pause(paused); }
void HeadlessHost::Focus(bool focused) { FrameDriver::Focus(focused); }
void HeadlessHost::Quit() { FrameDriver::Quit(); }

}  // namespace eng
