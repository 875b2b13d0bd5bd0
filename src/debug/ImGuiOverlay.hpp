#pragma once
// Dear ImGui over the game window: the context, the GLFW and OpenGL ES 3 backends, and the input
// capture that keeps the game from seeing what was meant for ImGui. A press over an ImGui window
// (and its release and the moves between) goes to ImGui only; a press anywhere else goes to the
// game only, even if the drag then crosses a window. F1 shows or hides the whole overlay; hidden,
// it takes no input but F1 and draws nothing.
#include <array>
#include <functional>

#include "platform/window/WindowOverlay.hpp"

struct ImGuiContext;

namespace cw::panel {

class ImGuiOverlay final : public eng::WindowOverlay {
 public:
  /// Builds one frame's ImGui windows (between ImGui::NewFrame and ImGui::Render).
  using Build = std::function<void()>;
  explicit ImGuiOverlay(Build build) : build_(std::move(build)) {}
  ImGuiOverlay(const ImGuiOverlay&) = delete;
  ImGuiOverlay& operator=(const ImGuiOverlay&) = delete;
  ~ImGuiOverlay() override { Detach(); }

  void SetVisible(bool visible) { visible_ = visible; }
  bool visible() const { return visible_; }

  void Attach(GLFWwindow* window) override;
  void Detach() override;
  bool OnMouseButton(int button, int action, int mods) override;
  bool OnCursorPos(double x, double y) override;
  bool OnScroll(double dx, double dy) override;
  bool OnKey(int key, int scancode, int action, int mods) override;
  bool OnChar(unsigned int codepoint) override;
  void OnFocus(bool focused) override;
  void OnCursorEnter(bool entered) override;
  void Draw(float realDt) override;

 private:
  bool Live() const { return context_ != nullptr && visible_; }
  Build build_;
  GLFWwindow* window_ = nullptr;
  ImGuiContext* context_ = nullptr;
  bool visible_ = true;
  // Which mouse buttons' presses ImGui took (their releases follow them).
  std::array<bool, 8> pressTaken_{};
};

}  // namespace cw::panel
