#include "platform/host/WebHost.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "platform/camera/Camera.hpp"
#include "platform/gfx/Gl.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/ui/UiSystem.hpp"

// From WebPage.js: calls `callback(user)` once when the page is being hidden for good.
extern "C" void cw_web_on_pagehide(void (*callback)(void*), void* user);

namespace eng {
namespace {

WebHost* g_host = nullptr;

EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  static_cast<WebHost*>(user)->OnVisibility(!e->hidden);
  return EM_FALSE;
}

EM_BOOL OnContextLostEvent(int, const void*, void* user) {
  static_cast<WebHost*>(user)->OnContextLost();
  return EM_TRUE;  // prevents the default: without it the browser never restores the context
}

EM_BOOL OnContextRestoredEvent(int, const void*, void* user) {
  static_cast<WebHost*>(user)->OnContextRestored();
  return EM_TRUE;
}

EM_BOOL OnTouchEvent(int type, const EmscriptenTouchEvent* e, void* user) {
  auto* host = static_cast<WebHost*>(user);
  WebHost::Touch phase = WebHost::Touch::Start;
  switch (type) {
    case EMSCRIPTEN_EVENT_TOUCHSTART: phase = WebHost::Touch::Start; break;
    case EMSCRIPTEN_EVENT_TOUCHMOVE: phase = WebHost::Touch::Move; break;
    case EMSCRIPTEN_EVENT_TOUCHEND: phase = WebHost::Touch::End; break;
    default: phase = WebHost::Touch::Cancel; break;
  }
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (t.isChanged) host->OnTouch(phase, t.identifier, static_cast<double>(t.targetX), static_cast<double>(t.targetY));
  }
  // Handled: no page scroll or zoom, no emulated mouse events, no tap delay.
  return EM_TRUE;
}

EM_BOOL OnKeyEvent(int type, const EmscriptenKeyboardEvent* e, void* user) {
  return static_cast<WebHost*>(user)->OnKey(e->key, type == EMSCRIPTEN_EVENT_KEYDOWN) ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnMouseEvent(int type, const EmscriptenMouseEvent* e, void* user) {
  auto* host = static_cast<WebHost*>(user);
  const double x = static_cast<double>(e->targetX), y = static_cast<double>(e->targetY);
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (e->button == 0) host->OnMouse(WebHost::Touch::Start, x, y);
      break;
    case EMSCRIPTEN_EVENT_MOUSEMOVE: host->OnMouse(WebHost::Touch::Move, x, y); break;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (e->button == 0) host->OnMouse(WebHost::Touch::End, x, y);
      break;
    default: host->OnMouse(WebHost::Touch::Cancel, x, y); break;  // left the canvas
  }
  return EM_TRUE;
}

}  // namespace

WebHost* WebHost::Current() { return g_host; }

bool WebHost::Open(const WebConfig& config) {
  canvas_ = config.canvas;
  maxPixelRatio_ = std::max(1.0, config.maxPixelRatio);
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = config.antialias ? EM_TRUE : EM_FALSE;
  // Screenshots of the game read the buffer before it is shown; only tools reading the canvas later
  // need it kept.
  attrs.preserveDrawingBuffer = config.preserveDrawingBuffer ? EM_TRUE : EM_FALSE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(canvas_.c_str(), &attrs);
  if (ctx <= 0) {
    error_ = "this browser offers no WebGL 2";
    return false;
  }
  context_ = static_cast<int>(ctx);
  emscripten_webgl_make_context_current(ctx);
  gl::BeginNewContext();
  g_host = this;
  UpdateCanvasSize();
  UiSystem::Attach();

  emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibilityChange);
  const char* c = canvas_.c_str();
  emscripten_set_touchstart_callback(c, this, EM_FALSE, OnTouchEvent);
  emscripten_set_touchmove_callback(c, this, EM_FALSE, OnTouchEvent);
  emscripten_set_touchend_callback(c, this, EM_FALSE, OnTouchEvent);
  emscripten_set_touchcancel_callback(c, this, EM_FALSE, OnTouchEvent);
  emscripten_set_mousedown_callback(c, this, EM_FALSE, OnMouseEvent);
  emscripten_set_mousemove_callback(c, this, EM_FALSE, OnMouseEvent);
  emscripten_set_mouseup_callback(c, this, EM_FALSE, OnMouseEvent);
  emscripten_set_mouseleave_callback(c, this, EM_FALSE, OnMouseEvent);
  emscripten_set_webglcontextlost_callback(c, this, EM_FALSE, OnContextLostEvent);
  emscripten_set_webglcontextrestored_callback(c, this, EM_FALSE, OnContextRestoredEvent);
  cw_web_on_pagehide([](void* self) { static_cast<WebHost*>(self)->OnPageHide(); }, this);
  log::Info("web: " + std::to_string(Screen::width) + "x" + std::to_string(Screen::height) + " pixels, " +
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  return true;
}

void WebHost::UpdateCanvasSize() {
  double w = 0.0, h = 0.0;
  emscripten_get_element_css_size(canvas_.c_str(), &w, &h);
  if (w <= 0.0 || h <= 0.0) return;
  cssWidth_ = w;
  cssHeight_ = h;
  const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, maxPixelRatio_);
  const int pw = std::max(1, static_cast<int>(std::lround(w * ratio)));
  const int ph = std::max(1, static_cast<int>(std::lround(h * ratio)));
  if (pw != Screen::width || ph != Screen::height) {
    emscripten_set_canvas_element_size(canvas_.c_str(), pw, ph);
    Screen::width = pw;
    Screen::height = ph;
  }
}

// The phone's order: focus goes before the app pauses and comes back after it resumes.
void WebHost::OnVisibility(bool visible) {
  if (visible == visible_ || quitSent_ || suspended_) return;
  visible_ = visible;
  if (!visible) {
    sink_->Focus(false);
    sink_->Pause(true);
    // Hidden pages get no more frames: what the pause saved must be synced now.
    if (syncPoint_) syncPoint_();
  } else {
    lastMs_ = emscripten_get_now();  // time spent hidden is not a frame
    sink_->Pause(false);
    sink_->Focus(true);
  }
}

void WebHost::OnPageHide() {
  if (quitSent_ || suspended_) return;
  OnVisibility(false);
  quitSent_ = true;
  sink_->Quit();
  if (syncPoint_) syncPoint_();
}

void WebHost::OnContextLost() {
  if (contextLost_) return;
  contextLost_ = true;
  gl::EndContext();  // no GL object of the lost context is used or deleted any more
  if (overlay_) overlay_->ContextLost();
  log::Warning("web: the WebGL context was lost; drawing pauses until the browser restores it");
}

void WebHost::OnContextRestored() {
  if (!contextLost_) return;
  contextLost_ = false;
  emscripten_webgl_make_context_current(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
  // A new generation: the renderer, atlas pages and glyph pages make their GPU objects again from
  // what they keep on the CPU the next time they are used.
  gl::BeginNewContext();
  if (overlay_) overlay_->ContextRestored();
  ++contextRestores_;
  log::Info("web: the WebGL context was restored; GPU resources are made again");
  // Redrawn at once, also when no frames run (a bounded run that ended, a hidden page).
  if (!suspended_ && framesDrawn_ > 0) Renderer::Get().RenderFrame();
  if (syncPoint_) syncPoint_();  // the page's status shows the restore
}

void WebHost::Suspend() {
  if (suspended_) return;
  suspended_ = true;
  emscripten_cancel_main_loop();
}

namespace {
glm::vec2 ToScreen(double cssX, double cssY, double cssW, double cssH) {
  const float sx = static_cast<float>(Screen::width) / static_cast<float>(std::max(cssW, 1.0));
  const float sy = static_cast<float>(Screen::height) / static_cast<float>(std::max(cssH, 1.0));
  return {static_cast<float>(cssX) * sx, static_cast<float>(Screen::height) - static_cast<float>(cssY) * sy};
}
}  // namespace

// The overlay sees the first pointer before the game; a gesture it took stays its own to the end,
// and a gesture the game has going stays the game's.
bool WebHost::ToOverlay(Touch phase, double cssX, double cssY, bool mouse, long id) {
  if (!overlay_) return false;
  using P = PageOverlay::Phase;
  if (overlayGesture_) {
    const bool same = mouse == overlayMouse_ && (mouse || id == finger_);
    if (!same || phase == Touch::Start) return true;  // other pointers wait, as for the game
    overlay_->OnPointer(phase == Touch::Move ? P::Move : phase == Touch::End ? P::Release : P::Cancel, cssX, cssY);
    if (phase != Touch::Move) {
      overlayGesture_ = false;
      finger_ = -1;
    }
    return true;
  }
  if (phase == Touch::Start) {
    if (fingerDown_ || mouseDown_ || !overlay_->OnPointer(P::Press, cssX, cssY)) return false;
    overlayGesture_ = true;
    overlayMouse_ = mouse;
    finger_ = mouse ? -1 : id;
    return true;
  }
  if (mouse && phase == Touch::Move && !mouseDown_) overlay_->OnPointer(P::Move, cssX, cssY);  // hover
  return false;
}

void WebHost::SetOverlay(PageOverlay* overlay) {
  if (overlay == overlay_) return;
  if (overlay_ && context_) overlay_->Detach();
  overlay_ = overlay;
  overlayGesture_ = false;
  if (!overlay_) return;
  if (context_) overlay_->Attach();
  if (!keysHeard_) {
    keysHeard_ = true;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKeyEvent);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKeyEvent);
  }
}

bool WebHost::OnKey(const char* key, bool down) { return overlay_ && key && overlay_->OnKey(key, down); }

void WebHost::OnTouch(Touch phase, long id, double cssX, double cssY) {
  if (ToOverlay(phase, cssX, cssY, false, id)) return;
  const glm::vec2 p = ToScreen(cssX, cssY, cssWidth_, cssHeight_);
  switch (phase) {
    case Touch::Start:
      if (fingerDown_ || mouseDown_) return;  // a second finger is ignored
      fingerDown_ = true;
      finger_ = id;
      ++pointerPresses_;
      sink_->Pointer({PointerPhase::Press, p});
      break;
    case Touch::Move:
      if (fingerDown_ && id == finger_) sink_->Pointer({PointerPhase::Move, p});
      break;
    case Touch::End:
    case Touch::Cancel:
      if (!fingerDown_ || id != finger_) return;
      fingerDown_ = false;
      finger_ = -1;
      sink_->Pointer({phase == Touch::End ? PointerPhase::Release : PointerPhase::Cancel, p});
      break;
  }
}

void WebHost::OnMouse(Touch phase, double cssX, double cssY) {
  if (ToOverlay(phase, cssX, cssY, true, -1)) return;
  const glm::vec2 p = ToScreen(cssX, cssY, cssWidth_, cssHeight_);
  switch (phase) {
    case Touch::Start:
      if (fingerDown_ || mouseDown_) return;
      mouseDown_ = true;
      ++pointerPresses_;
      sink_->Pointer({PointerPhase::Press, p});
      break;
    case Touch::Move:
      if (mouseDown_) sink_->Pointer({PointerPhase::Move, p});
      break;
    case Touch::End:
    case Touch::Cancel:
      if (!mouseDown_) return;
      mouseDown_ = false;
      sink_->Pointer({phase == Touch::End ? PointerPhase::Release : PointerPhase::Cancel, p});
      break;
  }
}

void WebHost::LoopThunk(void* self) { static_cast<WebHost*>(self)->Frame(); }

void WebHost::Run(FrameSink& sink, SyncPointFn syncPoint, WebRunLimits limits) {
  sink_ = &sink;
  syncPoint_ = std::move(syncPoint);
  limits_ = limits;
  lastMs_ = emscripten_get_now();
  // 0 fps: the browser's animation frames pace the loop; main returns and the page runs on.
  emscripten_set_main_loop_arg(&WebHost::LoopThunk, this, 0, EM_FALSE);
}

void WebHost::Frame() {
  if (!visible_ || quitSent_ || suspended_) return;
  const double now = emscripten_get_now();
  float dt = framesDrawn_ == 0 ? 1.0f / 60.0f : static_cast<float>((now - lastMs_) / 1000.0);
  if (limits_.fixedStep > 0.0f) dt = limits_.fixedStep;
  lastMs_ = now;
  UpdateCanvasSize();
  sink_->Step(dt);
  // The game goes on while the context is away; only drawing waits.
  if (!contextLost_) {
    Renderer::Get().RenderFrame();
    if (overlay_) overlay_->Draw(dt, cssWidth_, cssHeight_, static_cast<double>(Screen::width) / std::max(cssWidth_, 1.0));
  }
  ++framesDrawn_;
  if (firstFrameMs_ < 0.0) firstFrameMs_ = emscripten_get_now();
  if (syncPoint_) syncPoint_();
  if (limits_.frames > 0 && framesDrawn_ >= limits_.frames) {
    // The end of a bounded run: as closing the game; the last frame stays on the canvas.
    quitSent_ = true;
    sink_->Quit();
    if (syncPoint_) syncPoint_();
    emscripten_cancel_main_loop();
  }
}

}  // namespace eng
