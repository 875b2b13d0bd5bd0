#pragma once
// Runs the game in a desktop window: a GLFW window with an OpenGL ES 3.0 context, portrait by
// default, frames paced by the display (swap interval 1). Window events become the engine's
// application hooks (minimise -> pause, focus -> focus, close -> quit) and mouse input becomes
// pointer events; every frame goes through eng::FrameDriver exactly as in the headless host.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/FrameSink.hpp"
#include "platform/window/WindowOverlay.hpp"

struct GLFWwindow;

namespace eng {

struct PointerEvent;

/// Whether the back buffer is multisampled.
enum class Multisampling {
  /// On, unless the renderer is a software rasteriser (Mesa's llvmpipe or softpipe, SwiftShader):
  /// there 4x multisampling costs about half the frame for edges nobody looks at that closely.
  Auto,
  On,
  Off,
};

/// True for renderer names (GL_RENDERER) of software rasterisers.
bool IsSoftwareRenderer(std::string_view renderer);

struct WindowConfig {
  std::string title = "Carworks";
  /// Client size in screen coordinates; 0 picks a 9:16 window filling most of the desktop height.
  int width = 0;
  int height = 0;
  /// Multisampling policy, and the samples per pixel when it is on (> 1).
  Multisampling multisampling = Multisampling::Auto;
  int samples = 4;
  /// Shown on screen (tests may keep it hidden; rendering works either way).
  bool visible = true;
  /// PNG files of the window's icon at several sizes; the window system picks the closest. Files
  /// that cannot be read are logged and skipped (the window keeps the system's default icon).
  std::vector<std::filesystem::path> icons;
};

struct RunLimits {
  /// Stop after this many frames / game seconds (unset: run until the window closes).
  std::optional<std::int64_t> frames;
  std::optional<double> seconds;
  /// Written (PNG) from the back buffer of the last frame when the run ends by a limit.
  std::optional<std::filesystem::path> screenshot;
  /// Fixed game step in seconds (> 0) instead of measured frame time: repeatable captures.
  float fixedStep = 0.0f;
  /// Each frame's time from here instead (a replay's recorded frames), asked once before each
  /// frame; nothing ends the run as closing the window does.
  std::function<std::optional<float>()> frameSource;
};

class WindowHost {
 public:
  WindowHost() = default;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;
  ~WindowHost();

  /// Opens the window and makes its context current. False when there is no display or no
  /// OpenGL ES 3.0; `error()` then says why and how to run headless instead.
  bool Open(const WindowConfig& config = {});
  const std::string& error() const { return error_; }
  /// Samples per pixel of the open window's back buffer (0 when not multisampled).
  int samples() const { return samples_; }
  /// The open window's renderer (GL_RENDERER).
  const std::string& renderer() const { return renderer_; }
  bool isOpen() const { return window_ != nullptr; }
  /// Where frames and notifications go (the engine itself until set; the game session when a
  /// game runs). The sink must outlive the host's runs.
  void SetFrameSink(FrameSink& sink) { sink_ = &sink; }
  /// A developer overlay that sees input first and draws over the game (WindowOverlay.hpp), or
  /// null for none (the default). Attached at once when the window is open, else when it opens;
  /// a replaced overlay is detached first. Not owned: it must outlive the host or be unset.
  void SetOverlay(WindowOverlay* overlay);

  /// Runs frames until a limit is reached or the window is closed; delivers the quit hook at the
  /// end (once). Returns the process exit code (0, or 1 when a screenshot could not be written).
  int Run(const RunLimits& limits = {});
  /// One frame: events, game step of `dt` seconds, rendering, optional capture, buffer swap.
  void Frame(float dt, const std::filesystem::path* screenshot = nullptr);
  /// Asks the run to end after the current frame (as closing the window does).
  void RequestClose();
  /// Asks the window system for a client area of `width` x `height` screen coordinates (at least
  /// the window's 180 x 320 limit), as a user dragging the window's edge would; the screen
  /// (Screen::width, height) follows from the next frame on. Nothing while full screen or closed.
  void Resize(int width, int height);
  /// True once the window was asked to close (its close button, Ctrl+Q, RequestClose): Run ends
  /// after the current frame.
  bool closeRequested() const;
  /// From now on SIGINT and SIGTERM (Ctrl+C in the terminal, a desktop's log-out) end the run as
  /// closing the window does: the current frame finishes, then the quit hook is delivered once
  /// and Run returns 0. The handlers only set a flag the loop reads (async-signal safe); a
  /// minimised window notices it within a quarter of a second. Process-wide; call once.
  static void CloseOnStopSignals();
  /// Writes the next rendered frame as PNG to `file` (folders are created); called during a
  /// frame, it captures that frame once drawn. Failures are logged. Several requests in one frame
  /// all get that frame.
  void CaptureNextFrame(std::filesystem::path file);
  /// Frames drawn and mean frames per second of the last Run.
  std::int64_t framesDrawn() const { return framesDrawn_; }
  double framesPerSecond() const { return fps_; }

  /// Feeds window state changes as the window system would (also used by tests). Whatever order
  /// they arrive in, hooks go out as focus lost -> paused and resumed -> focus gained.
  void OnIconified(bool iconified);
  void OnFocused(bool focused);

  /// The mouse's left button and its moves while held, in screen pixels (bottom-left origin), as
  /// the window system reports them (also used by tests); they go to the sink (FrameSink::Pointer).
  void OnPointer(const PointerEvent& e);

  /// The desktop's keys, fed as the window system reports a press (also used by tests):
  /// Esc or Backspace go back (FrameSink::Back), F11 or Alt+Enter toggle full screen, Ctrl+Q
  /// closes as the close button does (quit hook, save). Other keys and modifiers do nothing.
  enum class Key { Escape, Backspace, F11, Enter, Q, Other };
  struct KeyMods {
    bool alt = false;
    bool control = false;
  };
  void OnKey(Key key, KeyMods mods);
  /// Full screen on the window's monitor, or back to the window it was.
  void ToggleFullScreen();
  bool fullScreen() const { return fullScreen_; }

 private:
  void UpdateScreenSize();
  void InstallInputCallbacks();
  GLFWwindow* window_ = nullptr;
  WindowOverlay* overlay_ = nullptr;
  FrameSink* sink_ = &EngineFrames();
  std::string error_;
  int samples_ = 0;
  std::string renderer_;
  bool iconified_ = false;
  bool focused_ = true;
  bool focusOnRestore_ = false;  // focus came back while minimised
  std::vector<std::filesystem::path> captures_;
  bool quitSent_ = false;
  bool fullScreen_ = false;
  int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;
  std::int64_t framesDrawn_ = 0;
  double fps_ = 0.0;
};

}  // namespace eng
