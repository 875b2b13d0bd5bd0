#pragma once
// What a host drives: frames and the application notifications. The engine itself is one sink
// (FrameDriver); the game session is another, which adds its own work around each frame. Hosts
// take a sink so that every host runs the game through the same calls. Everything a host hands
// the game goes through its sink (frames, notifications, the pointer, the back key), so one sink
// wrapped around another sees all of it: that is where a recording listens (carworks --record).
namespace eng {

struct PointerEvent;

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  /// One frame of `dt` real seconds (the engine clamps it to [0, FrameDriver::kMaxFrameSeconds]).
  virtual void Step(float dt) = 0;
  /// The app was paused (true) or resumed (false).
  virtual void Pause(bool paused) = 0;
  /// The app gained (true) or lost (false) focus.
  virtual void Focus(bool focused) = 0;
  /// The app quits; a host sends it once, at the end of its run.
  virtual void Quit() = 0;
  /// The player asked to go back (a phone's back button, Esc or Backspace on the desktop): the
  /// sink closes what is on top, if anything may be closed. Ignored by default.
  virtual void Back() {}
  /// One pointer event (mouse or finger) in screen pixels, bottom-left origin. By default it goes
  /// straight to the pointer router (PointerRouter::Dispatch).
  virtual void Pointer(const PointerEvent& e);
};

/// The engine's frame driver as a sink: frames and notifications straight to the current scene.
FrameSink& EngineFrames();

}  // namespace eng
