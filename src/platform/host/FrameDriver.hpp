#pragma once
// Advances game time and runs one frame of the current scene. Both hosts (headless and window)
// drive the game only through this, so the order of hooks is the same everywhere.
namespace eng {

class FrameDriver {
 public:
  /// Runs one frame lasting `unscaledDt` real seconds (clamped to [0, 0.25] so a stall never
  /// becomes a huge game step): sets eng::Time, runs the scene's frame, counts it.
  static void Step(float unscaledDt);
  /// Delivers application notifications to every active behaviour, in the engine's order.
  static void Pause(bool paused);
  static void Focus(bool focused);
  static void Quit();
  /// Upper bound of one frame's real duration, in seconds.
  static constexpr float kMaxFrameSeconds = 0.25f;
};

}  // namespace eng
