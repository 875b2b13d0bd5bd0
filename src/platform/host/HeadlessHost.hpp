#pragma once
// Runs the game without a display: fixed frame time, a bounded number of frames or game seconds,
// and scripted application notifications.
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/host/FrameSink.hpp"

namespace eng {

class HeadlessHost {
 public:
  /// Fixed frame time in seconds (> 0; default 1/60 s). Frames and notifications go to `sink`
  /// (the engine itself by default; the game session when a game runs), which must outlive the host.
  explicit HeadlessHost(float frameSeconds = 1.0f / 60.0f, FrameSink& sink = EngineFrames());

  float frameSeconds() const { return frameSeconds_; }
  /// Runs `frames` frames. `afterFrame` (optional) is called after each one with its index.
  void RunFrames(std::int64_t frames, const std::function<void(std::int64_t)>& afterFrame = {});
  /// Runs frames until `seconds` of game time have passed (rounded up to whole frames).
  void RunSeconds(double seconds, const std::function<void(std::int64_t)>& afterFrame = {});
  /// Number of whole frames covering `seconds` at this frame time.
  std::int64_t FramesFor(double seconds) const;

  void Pause(bool paused);
  void Focus(bool focused);
  /// The quit notification; a bounded run ends with it, as closing the game does.
  void Quit();

 private:
  float frameSeconds_;
  FrameSink* sink_;
};

}  // namespace eng
