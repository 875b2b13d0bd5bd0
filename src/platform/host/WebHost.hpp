#pragma once
// Runs the game in a browser page (emscripten): a WebGL 2 context on the page's canvas, frames
// paced by the browser (requestAnimationFrame), the canvas kept at the device's pixel ratio, touch
// and mouse as one pointer, and the page's life as the phone's: hidden -> focus lost, paused (the
// save point); shown again -> resumed, focused; pagehide -> quit. Every frame goes through
// eng::FrameDriver as in the other hosts.
#include <cstdint>
#include <functional>
#include <string>

namespace eng {

struct WebConfig {
  /// CSS selector of the canvas the page provides.
  std::string canvas = "#canvas";
  /// Multisampling of the drawing buffer.
  bool antialias = true;
};

class WebHost {
 public:
  /// Per-frame work between the input of a frame and its drawing (the game's step). Gets the
  /// frame's real duration in seconds (already clamped by FrameDriver's rules).
  using FrameFn = std::function<void(float dt)>;
  /// Called after a frame was drawn (for the save store's sync).
  using AfterFrameFn = std::function<void()>;

  /// Creates the WebGL 2 context and hooks the page's events. False when the browser has no
  /// WebGL 2; `error()` says so.
  bool Open(const WebConfig& config = {});
  const std::string& error() const { return error_; }

  /// Hands the loop to the browser; returns at once (the page keeps running after main returns).
  /// `frame` defaults to FrameDriver::Step.
  void Run(FrameFn frame = {}, AfterFrameFn afterFrame = {});

  /// Page notifications, as the browser reports them (also used by tests).
  void OnVisibility(bool visible);
  void OnPageHide();
  /// One finger's touch, in CSS pixels relative to the canvas; `id` is the browser's identifier.
  /// Only the first finger down is followed until it lifts; other fingers are ignored.
  enum class Touch { Start, Move, End, Cancel };
  void OnTouch(Touch phase, long id, double cssX, double cssY);
  /// The mouse of a desktop browser: left button only.
  void OnMouse(Touch phase, double cssX, double cssY);

  /// Frames drawn since Run, and the milliseconds from page start to the first drawn frame.
  std::int64_t framesDrawn() const { return framesDrawn_; }
  double firstFrameMs() const { return firstFrameMs_; }
  /// Presses handed to the pointer router (a finger or the mouse going down), for the page's status.
  std::int64_t pointerPresses() const { return pointerPresses_; }

  /// The one host of the page (the browser's callbacks find it here).
  static WebHost* Current();

 private:
  void Frame();
  void UpdateCanvasSize();
  static void LoopThunk(void* self);

  std::string canvas_;
  std::string error_;
  FrameFn frame_;
  AfterFrameFn afterFrame_;
  double lastMs_ = 0.0;
  double cssWidth_ = 1.0, cssHeight_ = 1.0;
  bool visible_ = true;
  bool quitSent_ = false;
  bool fingerDown_ = false;
  long finger_ = -1;
  bool mouseDown_ = false;
  std::int64_t framesDrawn_ = 0;
  double firstFrameMs_ = -1.0;
  std::int64_t pointerPresses_ = 0;
};

}  // namespace eng
