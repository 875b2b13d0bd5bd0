#pragma once
// Runs the game in a browser page (emscripten): a WebGL 2 context on the page's canvas, frames
// paced by the browser (requestAnimationFrame), the canvas kept at the device's pixel ratio (capped),
// touch and mouse as one pointer, and the page's life as the phone's: hidden -> focus lost, paused
// (the save point); shown again -> resumed, focused; pagehide -> quit. Frames and notifications go
// to a FrameSink (the game session) as in the other hosts.
//
// A lost WebGL context (the browser reclaims the GPU, a driver reset) pauses drawing only: the game
// goes on, and when the browser restores the context every GPU object is made again from the
// CPU-side data (shaders, buffers, textures, atlas pages, glyph pages) and the frame redrawn.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/host/FrameSink.hpp"
#include "platform/host/PageOverlay.hpp"

namespace eng {

struct WebConfig {
  /// CSS selector of the canvas the page provides.
  std::string canvas = "#canvas";
  /// Multisampling of the drawing buffer.
  bool antialias = true;
  /// Largest ratio of drawing-buffer pixels to CSS pixels (>= 1). A phone at ratio 3 draws 2.25
  /// times the pixels of ratio 2 for no difference a player sees at arm's length; screens below
  /// the cap draw at their own ratio.
  double maxPixelRatio = 2.0;
  /// Keep the drawing buffer after it is shown, so the page can read the canvas back later
  /// (toDataURL). Costs a copy per frame on many GPUs: only for tools and tests.
  bool preserveDrawingBuffer = false;
};

/// Repeatable runs (the browser test): a fixed game step instead of the measured frame time
/// (> 0; 0 measures), and a number of frames after which the page quits as closing the game does
/// and stops stepping (0: no limit).
struct WebRunLimits {
  float fixedStep = 0.0f;
  std::int64_t frames = 0;
};

class WebHost {
 public:
  /// Called after each drawn frame and after the pause and quit notifications (the points where
  /// saved state must leave the page: the save store's sync).
  using SyncPointFn = std::function<void()>;

  /// Creates the WebGL 2 context and hooks the page's events. False when the browser has no
  /// WebGL 2; `error()` says so.
  bool Open(const WebConfig& config = {});
  const std::string& error() const { return error_; }

  /// Hands the loop to the browser and returns at once (the page keeps running after main
  /// returns). `sink` gets every frame and notification and must live as long as the page.
  void Run(FrameSink& sink, SyncPointFn syncPoint = {}, WebRunLimits limits = {});

  /// Page notifications, as the browser reports them (also used by tests).
  void OnVisibility(bool visible);
  void OnPageHide();
  /// The browser took the GL context away (drawing pauses) or gave it back (everything GL is made
  /// again and the frame redrawn). Also used by tests.
  void OnContextLost();
  void OnContextRestored();
  /// Stops the game for good without another notification or save: another tab took the game
  /// over. Frames stop; nothing the session does afterwards is asked for.
  void Suspend();
  bool contextLost() const { return contextLost_; }
  /// One finger's touch, in CSS pixels relative to the canvas; `id` is the browser's identifier.
  /// Only the first finger down is followed until it lifts; other fingers are ignored.
  enum class Touch { Start, Move, End, Cancel };
  void OnTouch(Touch phase, long id, double cssX, double cssY);
  /// The mouse of a desktop browser: left button only.
  void OnMouse(Touch phase, double cssX, double cssY);
  /// A developer overlay that sees the pointer and the keys first and draws over the game
  /// (PageOverlay.hpp), or null for none (the default). Attached at once when the context is open,
  /// else when it opens; a replaced overlay is detached first. Not owned.
  void SetOverlay(PageOverlay* overlay);
  /// A key pressed (down) or released, by KeyboardEvent.key; true when the overlay took it. Only
  /// heard while an overlay is set (also used by tests).
  bool OnKey(const char* key, bool down);

  /// Frames drawn since Run, and the milliseconds from page start to the first drawn frame.
  std::int64_t framesDrawn() const { return framesDrawn_; }
  double firstFrameMs() const { return firstFrameMs_; }
  /// Presses handed to the pointer router (a finger or the mouse going down), for the page's status.
  std::int64_t pointerPresses() const { return pointerPresses_; }
  /// Contexts restored after a loss since Open.
  std::int64_t contextRestores() const { return contextRestores_; }

  /// The one host of the page (the browser's callbacks find it here).
  static WebHost* Current();

 private:
  void Frame();
  void UpdateCanvasSize();
  bool ToOverlay(Touch phase, double cssX, double cssY, bool mouse, long id);
  static void LoopThunk(void* self);

  int context_ = 0;
  double maxPixelRatio_ = 2.0;
  bool contextLost_ = false;
  bool suspended_ = false;
  std::int64_t contextRestores_ = 0;

  std::string canvas_;
  std::string error_;
  FrameSink* sink_ = &EngineFrames();
  SyncPointFn syncPoint_;
  WebRunLimits limits_;
  double lastMs_ = 0.0;
  double cssWidth_ = 1.0, cssHeight_ = 1.0;
  bool visible_ = true;
  bool quitSent_ = false;
  bool fingerDown_ = false;
  long finger_ = -1;
  bool mouseDown_ = false;
  PageOverlay* overlay_ = nullptr;
  bool keysHeard_ = false;
  bool overlayGesture_ = false;  // the overlay took the pointer that is down
  bool overlayMouse_ = false;    // ... and it is the mouse (else finger_)
  std::int64_t framesDrawn_ = 0;
  double firstFrameMs_ = -1.0;
  std::int64_t pointerPresses_ = 0;
};

}  // namespace eng
