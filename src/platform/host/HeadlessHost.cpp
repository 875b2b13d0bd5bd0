/*
 * Feeds a sink constant time steps in a plain loop that never waits for real time; durations
 * become frame counts first.
 */
#include "platform/host/HeadlessHost.hpp"

#include <cmath>


namespace eng {

// Zero, negative or NaN falls back to 1/60, so FramesFor never divides by zero.
HeadlessHost::HeadlessHost(float frameSeconds, FrameSink& sink)
    : frameSeconds_(frameSeconds > 0.0f ? frameSeconds : 1.0f / 60.0f), sink_(&sink) {}

void HeadlessHost::RunFrames(std::int64_t frames, const std::function<void(std::int64_t)>& afterFrame) {
  for (std::int64_t i = 0; i < frames; ++i) {
    sink_->Step(frameSeconds_);
    if (afterFrame) afterFrame(i);
  }
}

std::int64_t HeadlessHost::FramesFor(double seconds) const {
  if (seconds <= 0.0) return 0;
  // An excess under 1e-9 of a frame adds no frame; at 0.25 s, 1.1 s is 4.4, so 5.
  return static_cast<std::int64_t>(std::ceil(seconds / static_cast<double>(frameSeconds_) - 1e-9));
}

void HeadlessHost::RunSeconds(double seconds, const std::function<void(std::int64_t)>& afterFrame) {
  RunFrames(FramesFor(seconds), afterFrame);
}

void HeadlessHost::Pause(bool paused) { sink_->Pause(paused); }
void HeadlessHost::Focus(bool focused) { sink_->Focus(focused); }
void HeadlessHost::Quit() { sink_->Quit(); }

}  // namespace eng
