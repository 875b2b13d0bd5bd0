/*
 * Drives the game from a GLFW window. Open creates the window and its context, installs the input
 * callbacks and attaches the overlay; Run then repeats Frame until a limit, a close request, a
 * stop signal or the end of the frame source. Callbacks find their host through the window's user
 * pointer, and Frame polls events before it steps the sink, so a frame's input arrives ahead of
 * its game step. Notifications, input and steps go out through one sink, while drawing goes to the
 * Renderer. Frame uses the window unchecked, so Open must have succeeded first.
 */
#include "platform/window/WindowHost.hpp"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>

#include "platform/camera/Camera.hpp"
#include "platform/gfx/Bitmap.hpp"
#include "platform/gfx/Gl.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/time/Time.hpp"
#include "platform/ui/UiSystem.hpp"

namespace eng {
namespace {

// A volatile sig_atomic_t is what a signal handler may portably write. It stays set once raised,
// so a Run started after the signal ends before its first frame.
volatile std::sig_atomic_t g_stopSignalled = 0;
void OnWindowStopSignal(int) { g_stopSignalled = 1; }

// Valid only once Open has stored the host in the window's user pointer.
WindowHost* HostOf(GLFWwindow* w) { return static_cast<WindowHost*>(glfwGetWindowUserPointer(w)); }

// Cursor position (screen coordinates, top-left origin) to framebuffer pixels, bottom-left origin.
glm::vec2 ToScreen(GLFWwindow* w, double x, double y) {
  // Window and framebuffer sizes differ on high-density screens. With a 540x960 window and a
  // 1080x1920 framebuffer both scales are 2, so the cursor at (100, 200) becomes (200, 1920 - 400)
  // = (200, 1520). The divisors are kept at 1 or more because a window can report a size of zero.
  int ww = 1, wh = 1, fw = 1, fh = 1;
  glfwGetWindowSize(w, &ww, &wh);
  glfwGetFramebufferSize(w, &fw, &fh);
  const float sx = static_cast<float>(fw) / static_cast<float>(std::max(ww, 1));
  const float sy = static_cast<float>(fh) / static_cast<float>(std::max(wh, 1));
  return {static_cast<float>(x) * sx, static_cast<float>(fh) - static_cast<float>(y) * sy};
}

void OnGlfwError(int code, const char* text) { log::Warning("glfw: error " + std::to_string(code) + ": " + text); }

void SetIcons(GLFWwindow* window, const std::vector<std::filesystem::path>& files) {
  std::vector<Bitmap> bitmaps;
  for (const auto& file : files) {
    if (auto b = Bitmap::LoadPng(file)) bitmaps.push_back(std::move(*b));
    else log::Warning("window: icon " + file.string() + " could not be read");
  }
  std::vector<GLFWimage> images;
  // Each GLFWimage only borrows the pixels of its bitmap, so the bitmaps must stay alive and
  // unchanged until glfwSetWindowIcon returns.
  for (Bitmap& b : bitmaps) images.push_back(GLFWimage{b.width, b.height, b.pixels.data()});
  if (!images.empty()) glfwSetWindowIcon(window, static_cast<int>(images.size()), images.data());  // GLFW copies them
}

}  // namespace

// Teardown runs from the inside out: the overlay and the GL state are let go while the context
// still exists, and destroying the window then takes the context with it.
WindowHost::~WindowHost() {
  if (window_) {
    if (overlay_) overlay_->Detach();
    gl::EndContext();
    glfwDestroyWindow(window_);
    window_ = nullptr;
  }
}

bool WindowHost::Open(const WindowConfig& config) {
  // GLFW accepts the error callback before glfwInit, so failures of the initialisation are logged
  // too.
  glfwSetErrorCallback(OnGlfwError);
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // Either an X11 or a Wayland display is enough; a variable that is set but empty counts as
  // missing.
  if ((!display || !*display) && (!wayland || !*wayland)) {
    error_ = "no display found (DISPLAY is not set). Run with --headless, or under a virtual display: xvfb-run -a carworks ...";
    return false;
  }
  if (!glfwInit()) {
    error_ = "the window system could not be initialised. Run with --headless, or under xvfb-run -a carworks ...";
    return false;
  }
  // Hints persist between window creations, so whatever an earlier window left behind is cleared
  // first.
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
#ifdef GLFW_SCALE_TO_MONITOR  // GLFW 3.3; emscripten's GLFW is older
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);  // sharp on high-density screens
#endif
  // Hidden until the multisampling is settled: a software renderer means a second window.
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);

  int width = config.width, height = config.height;
  // One missing dimension is enough to discard both: a width of 500 with a height of 0 still gets
  // the computed size.
  const bool fitDesktop = width <= 0 || height <= 0;
  if (fitDesktop) {
    // Portrait 9:16 at about 85 % of the usable desktop height, narrowed if the desktop is narrow.
    int aw = 1280, ah = 1024;
#if GLFW_VERSION_MAJOR > 3 || (GLFW_VERSION_MAJOR == 3 && GLFW_VERSION_MINOR >= 3)
    int ax = 0, ay = 0;
    if (GLFWmonitor* m = glfwGetPrimaryMonitor()) glfwGetMonitorWorkarea(m, &ax, &ay, &aw, &ah);
#endif
    // A 1920x1040 work area gives a height of 884 and a width of 884 * 9 / 16 = 497. If the area
    // is only 480 wide, 497 exceeds the 432 allowed, so the width becomes 432 and the height 432 *
    // 16 / 9 = 768. Without a monitor to ask, the 1280x1024 defaults above are used.
    height = static_cast<int>(static_cast<float>(ah) * 0.85f);
    width = height * 9 / 16;
    if (width > aw * 9 / 10) {
      width = aw * 9 / 10;
      height = width * 16 / 9;
    }
    width = std::max(width, 180);
    height = std::max(height, 320);
  }
  const int wantSamples = config.multisampling == Multisampling::Off ? 0 : std::max(0, config.samples);
  auto create = [&](int samples) {
    glfwWindowHint(GLFW_SAMPLES, samples);
    // Asked for anew on each call, since the hint persists: after a fallback to EGL the next
    // window would otherwise never try the native API.
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_NATIVE_CONTEXT_API);
    GLFWwindow* w = glfwCreateWindow(width, height, config.title.c_str(), nullptr, nullptr);
    if (!w) {
      // Some drivers only offer ES contexts through EGL.
      glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
      w = glfwCreateWindow(width, height, config.title.c_str(), nullptr, nullptr);
    }
    return w;
  };
  window_ = create(wantSamples);
  if (!window_) {
    error_ = "no OpenGL ES 3.0 context is available on this display. Run with --headless instead.";
    return false;
  }
  glfwMakeContextCurrent(window_);
  samples_ = wantSamples;
  // glGetString answers only with a current context and may return null, which must not reach
  // std::string. An empty name then counts as a hardware renderer.
  const char* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  renderer_ = rendererName ? rendererName : "";
  // The renderer's name is known only once a context exists, so the first window has to be made
  // before Auto can decide. Multisampling::On keeps its samples even on a software renderer.
  if (config.multisampling == Multisampling::Auto && samples_ > 0 && IsSoftwareRenderer(renderer_)) {
    // Nothing was made in this context yet: the window is simply made again without samples.
    glfwMakeContextCurrent(nullptr);
    glfwDestroyWindow(window_);
    // Assigned directly, so a failure leaves window_ null and the destructor does not destroy the
    // old window a second time.
    window_ = create(0);
    if (!window_) {
      error_ = "no OpenGL ES 3.0 context is available on this display. Run with --headless instead.";
      return false;
    }
    glfwMakeContextCurrent(window_);
    samples_ = 0;
  }
  if (fitDesktop) {
    // Where screen coordinates are pixels (X11, Windows) creation multiplied the size by the
    // monitor's density; the size computed above already fits the desktop, so keep it.
    int ww = 0, wh = 0;
    glfwGetWindowSize(window_, &ww, &wh);
    if (ww != width || wh != height) glfwSetWindowSize(window_, width, height);
  }
  if (config.visible) glfwShowWindow(window_);
  glfwSwapInterval(1);  // the display paces frames: an idle game must not spin a core
  gl::BeginNewContext();
  // Has to come after the window may have been made again, as a new window starts without the
  // pointer, and before the callbacks below, which reach the host through it.
  glfwSetWindowUserPointer(window_, this);
  SetIcons(window_, config.icons);
  glfwSetWindowSizeLimits(window_, 180, 320, GLFW_DONT_CARE, GLFW_DONT_CARE);

  InstallInputCallbacks();
  UpdateScreenSize();
  UiSystem::Attach();
  focused_ = true;  // the game starts as the focused app; a later focus loss is reported
  // An overlay set before Open has only been remembered so far; SetOverlay attaches at once only
  // when a window exists.
  if (overlay_) overlay_->Attach(window_);
  log::Info("window: " + std::to_string(Screen::width) + "x" + std::to_string(Screen::height) + " pixels, " +
            reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " + renderer_ + ", " +
            (samples_ > 0 ? std::to_string(samples_) + "x multisampling" : "no multisampling"));
  return true;
}

// Every input callback offers its event to the overlay first; what it takes never reaches the game.
void WindowHost::InstallInputCallbacks() {
  glfwSetWindowIconifyCallback(window_, [](GLFWwindow* w, int iconified) { HostOf(w)->OnIconified(iconified == GLFW_TRUE); });
  glfwSetKeyCallback(window_, [](GLFWwindow* w, int key, int scancode, int action, int mods) {
    WindowOverlay* overlay = HostOf(w)->overlay_;
    // Stands before the filter on presses, so the overlay also sees repeats and releases.
    if (overlay && overlay->OnKey(key, scancode, action, mods)) return;
    if (action != GLFW_PRESS) return;  // a held key does not repeat the command
    const Key k = key == GLFW_KEY_ESCAPE      ? Key::Escape
                  : key == GLFW_KEY_BACKSPACE ? Key::Backspace
                  : key == GLFW_KEY_F11       ? Key::F11
                  : (key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER) ? Key::Enter
                  : key == GLFW_KEY_Q         ? Key::Q
                                              : Key::Other;
    // Only Alt and Ctrl are passed on. Shift is dropped, so Shift+Esc still goes back.
    HostOf(w)->OnKey(k, KeyMods{(mods & GLFW_MOD_ALT) != 0, (mods & GLFW_MOD_CONTROL) != 0});
  });
  glfwSetCharCallback(window_, [](GLFWwindow* w, unsigned int c) {
    if (WindowOverlay* overlay = HostOf(w)->overlay_) overlay->OnChar(c);
  });
  glfwSetScrollCallback(window_, [](GLFWwindow* w, double dx, double dy) {
    if (WindowOverlay* overlay = HostOf(w)->overlay_) overlay->OnScroll(dx, dy);
  });
  glfwSetWindowFocusCallback(window_, [](GLFWwindow* w, int focused) {
    if (WindowOverlay* overlay = HostOf(w)->overlay_) overlay->OnFocus(focused == GLFW_TRUE);
    HostOf(w)->OnFocused(focused == GLFW_TRUE);
  });
  glfwSetMouseButtonCallback(window_, [](GLFWwindow* w, int button, int action, int mods) {
    WindowOverlay* overlay = HostOf(w)->overlay_;
    if (overlay && overlay->OnMouseButton(button, action, mods)) return;
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    double x = 0, y = 0;
    // A button event carries no position, so the cursor is queried here.
    glfwGetCursorPos(w, &x, &y);
    HostOf(w)->OnPointer({action == GLFW_PRESS ? PointerPhase::Press : PointerPhase::Release, ToScreen(w, x, y)});
  });
  glfwSetCursorPosCallback(window_, [](GLFWwindow* w, double x, double y) {
    WindowOverlay* overlay = HostOf(w)->overlay_;
    if (overlay && overlay->OnCursorPos(x, y)) return;
    // Moves without a press are dropped: the game gets no hovering, only drags.
    if (PointerRouter::IsDown()) HostOf(w)->OnPointer({PointerPhase::Move, ToScreen(w, x, y)});
  });
  // The cancel goes out only when the router still holds a press although GLFW reports the left
  // button as up. With the button held the drag carries on outside the window. The cancel uses the
  // router's own position, as the event brings none.
  glfwSetCursorEnterCallback(window_, [](GLFWwindow* w, int entered) {
    if (WindowOverlay* overlay = HostOf(w)->overlay_) overlay->OnCursorEnter(entered == GLFW_TRUE);
    // A drag that leaves the window cannot be finished: cancel it rather than leave it stuck.
    if (!entered && PointerRouter::IsDown() && glfwGetMouseButton(w, GLFW_MOUSE_BUTTON_LEFT) != GLFW_PRESS)
      HostOf(w)->OnPointer({PointerPhase::Cancel, PointerRouter::Position()});
  });
}

void WindowHost::SetOverlay(WindowOverlay* overlay) {
  // Setting the same overlay again must not put it through a needless detach and attach.
  if (overlay == overlay_) return;
  if (overlay_ && window_) overlay_->Detach();
  overlay_ = overlay;
  if (overlay_ && window_) overlay_->Attach(window_);
}

bool IsSoftwareRenderer(std::string_view renderer) {
  // Matches a case-sensitive part of the name, because drivers add details around it: "llvmpipe
  // (LLVM, 256 bits)" is recognised by its first word.
  for (std::string_view name : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
    if (renderer.find(name) != std::string_view::npos) return true;
  return false;
}

void WindowHost::UpdateScreenSize() {
  int fw = 0, fh = 0;
  glfwGetFramebufferSize(window_, &fw, &fh);
  // A minimised window can report a framebuffer of 0 x 0. The last real size is kept then, so that
  // a ratio taken from Screen never divides by zero.
  if (fw > 0 && fh > 0) {
    Screen::width = fw;
    Screen::height = fh;
  }
}

// The phone engine's order: focus goes before the app pauses, and comes back after it resumes.
// Window systems report minimising and focus in either order, so the host restores it.
void WindowHost::OnIconified(bool iconified) {
  if (iconified == iconified_) return;
  if (iconified) {
    // Sends the focus loss ahead of the pause. When the window system reports the same loss later,
    // OnFocused finds nothing changed and drops it.
    if (focused_) OnFocused(false);
    iconified_ = true;
    sink_->Pause(true);
  } else {
    // Cleared before OnFocused(true) below, which would otherwise put the focus off once more.
    iconified_ = false;
    sink_->Pause(false);
    if (focusOnRestore_) {
      focusOnRestore_ = false;
      OnFocused(true);
    }
  }
}

void WindowHost::OnFocused(bool focused) {
  if (focused && iconified_) {
    focusOnRestore_ = true;  // delivered once the pause has ended
    return;
  }
  // A loss cancels a gain remembered while minimised. For example, gain, loss, restore ends with a
  // resume and no focus, while gain, restore gives the resume and then the focus.
  if (!focused) focusOnRestore_ = false;
  if (focused == focused_) return;
  focused_ = focused;
  sink_->Focus(focused);
}

void WindowHost::CaptureNextFrame(std::filesystem::path file) { captures_.push_back(std::move(file)); }

void WindowHost::CloseOnStopSignals() {
  // Replaces the default action, which would end the process without the quit hook.
  std::signal(SIGINT, OnWindowStopSignal);
  std::signal(SIGTERM, OnWindowStopSignal);
}

void WindowHost::OnPointer(const PointerEvent& e) { sink_->Pointer(e); }

void WindowHost::OnKey(Key key, KeyMods mods) {
  // Esc and Backspace need Alt and Ctrl up, and Enter does nothing without Alt, while F11 works
  // with any modifier.
  if ((key == Key::Escape || key == Key::Backspace) && !mods.alt && !mods.control) sink_->Back();
  else if (key == Key::F11 || (key == Key::Enter && mods.alt)) ToggleFullScreen();
  else if (key == Key::Q && mods.control) RequestClose();
}

void WindowHost::ToggleFullScreen() {
  if (!window_) return;
  if (!fullScreen_) {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    // Taking over the monitor's current mode means the desktop's resolution does not change.
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (!mode) {
      log::Warning("window: no monitor to go full screen on");
      return;
    }
    // Saved before the switch, since afterwards the window reports its full-screen geometry; the
    // way back depends on these four values.
    glfwGetWindowPos(window_, &windowedX_, &windowedY_);
    glfwGetWindowSize(window_, &windowedW_, &windowedH_);
    glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    fullScreen_ = true;
  } else {
    glfwSetWindowMonitor(window_, nullptr, windowedX_, windowedY_, std::max(windowedW_, 180), std::max(windowedH_, 320), 0);
    fullScreen_ = false;
  }
  UpdateScreenSize();
}

void WindowHost::Resize(int width, int height) {
  // On a full-screen window GLFW would take a new size as a request for another video mode.
  if (!window_ || fullScreen_) return;
  glfwSetWindowSize(window_, std::max(width, 180), std::max(height, 320));
}

void WindowHost::RequestClose() {
  if (window_) glfwSetWindowShouldClose(window_, GLFW_TRUE);
}

bool WindowHost::closeRequested() const { return window_ && glfwWindowShouldClose(window_); }

void WindowHost::Frame(float dt, const std::filesystem::path* screenshot) {
  glfwPollEvents();
  UpdateScreenSize();
  sink_->Step(dt);
  Renderer::Get().RenderFrame();
  if (overlay_) overlay_->Draw(dt);
  // Both kinds of capture read the back buffer, whose content is undefined after the swap, so they
  // must come before glfwSwapBuffers.
  if (screenshot) Renderer::Get().SaveScreenshot(*screenshot);
  for (const std::filesystem::path& file : captures_) {
    std::error_code ec;
    // A folder that cannot be created raises no exception here; the save that follows is still
    // tried.
    if (!file.parent_path().empty()) std::filesystem::create_directories(file.parent_path(), ec);
    Renderer::Get().SaveScreenshot(file);
  }
  captures_.clear();
  glfwSwapBuffers(window_);
  ++framesDrawn_;
}

int WindowHost::Run(const RunLimits& limits) {
  if (!window_) return 1;
  using Clock = std::chrono::steady_clock;
  const auto begin = Clock::now();
  auto last = begin;
  framesDrawn_ = 0;
  double gameSeconds = 0.0;
  int code = 0;
  std::int64_t frame = 0;
  while (!glfwWindowShouldClose(window_)) {
    if (g_stopSignalled) {
      log::Info("window: stop signal, closing as the window's close button does");
      break;
    }
    if (iconified_) {
      // Paused: no frames, no game time; wake for events only.
      glfwWaitEventsTimeout(0.25);
      // Keeps the clock moving, so the first frame after restoring does not measure the whole
      // minimised time as its step.
      last = Clock::now();
      continue;
    }
    const auto now = Clock::now();
    float dt = limits.fixedStep > 0.0f ? limits.fixedStep : std::chrono::duration<float>(now - last).count();
    // The first frame has no predecessor to measure from and would get a step of nearly zero.
    if (frame == 0 && limits.fixedStep <= 0.0f) dt = 1.0f / 60.0f;
    // Overrides both the fixed and the measured step. An empty answer ends the run before another
    // frame is drawn, so this exit writes no screenshot.
    if (limits.frameSource) {
      const std::optional<float> given = limits.frameSource();
      if (!given) break;
      dt = *given;
    }
    last = now;
    ++frame;
    // A long stall uses up at most kMaxFrameSeconds of the seconds limit.
    gameSeconds += std::min(dt, FrameDriver::kMaxFrameSeconds);
    // The current frame is already counted, so a limit of 3 makes the third pass the last, and a
    // limit of 0 still draws one frame. The small margin keeps rounding in the running sum from
    // costing an extra frame.
    const bool lastFrame = (limits.frames && frame >= *limits.frames) || (limits.seconds && gameSeconds >= *limits.seconds - 1e-9);
    const std::filesystem::path* shot = lastFrame && limits.screenshot ? &*limits.screenshot : nullptr;
    if (shot && !std::filesystem::path(*shot).parent_path().empty()) {
      std::error_code ec;
      std::filesystem::create_directories(shot->parent_path(), ec);
    }
    Frame(dt, shot);
    if (shot && !std::filesystem::exists(*shot)) code = 1;
    if (lastFrame) break;
  }
  // Minimised time is included, so it lowers the mean frame rate.
  const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
  fps_ = wall > 0.0 ? static_cast<double>(framesDrawn_) / wall : 0.0;
  log::Info("window: " + std::to_string(framesDrawn_) + " frames in " + std::to_string(wall) + " s (" + std::to_string(fps_) + " fps)");
  // Every way out of the loop ends here. The flag belongs to the host, so a second Run does not
  // send the hook again, and it is set before the call.
  if (!quitSent_) {
    quitSent_ = true;
    sink_->Quit();
  }
  return code;
}

}  // namespace eng
