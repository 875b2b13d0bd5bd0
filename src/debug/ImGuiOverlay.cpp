#include "debug/ImGuiOverlay.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>

#include "platform/log/Log.hpp"

namespace cw::panel {

void ImGuiOverlay::Attach(GLFWwindow* window) {
  if (context_) return;
  window_ = window;
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini beside wherever the game was started
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui::GetStyle().Alpha = 0.95f;
  // The host hands events over itself (WindowOverlay), so the backend installs no callbacks.
  const bool ok = ImGui_ImplGlfw_InitForOpenGL(window, false) && ImGui_ImplOpenGL3_Init("#version 300 es");
  if (!ok) {
    eng::log::Error("debug panel: the ImGui backends could not start; no panel");
    ImGui::DestroyContext(context_);
    context_ = nullptr;
  }
}

void ImGuiOverlay::Detach() {
  if (!context_) return;
  ImGui::SetCurrentContext(context_);
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext(context_);
  context_ = nullptr;
  window_ = nullptr;
  pressTaken_.fill(false);
}

bool ImGuiOverlay::OnMouseButton(int button, int action, int mods) {
  if (button < 0 || button >= static_cast<int>(pressTaken_.size())) return false;
  bool& taken = pressTaken_[static_cast<std::size_t>(button)];
  if (action == GLFW_PRESS) {
    taken = Live() && ImGui::GetIO().WantCaptureMouse;
    if (taken) ImGui_ImplGlfw_MouseButtonCallback(window_, button, action, mods);
    return taken;
  }
  // A release belongs to whoever had the press.
  const bool wasTaken = taken;
  taken = false;
  if (wasTaken && context_) ImGui_ImplGlfw_MouseButtonCallback(window_, button, action, mods);
  return wasTaken;
}

bool ImGuiOverlay::OnCursorPos(double, double) {
  // The backend reads the cursor itself each frame; a drag ImGui owns is kept from the game.
  return std::any_of(pressTaken_.begin(), pressTaken_.end(), [](bool b) { return b; });
}

bool ImGuiOverlay::OnScroll(double dx, double dy) {
  if (!Live()) return false;
  ImGui_ImplGlfw_ScrollCallback(window_, dx, dy);
  return ImGui::GetIO().WantCaptureMouse;
}

bool ImGuiOverlay::OnKey(int key, int scancode, int action, int mods) {
  if (key == GLFW_KEY_F1) {
    if (action == GLFW_PRESS && context_) visible_ = !visible_;
    return true;
  }
  if (!Live()) return false;
  ImGui_ImplGlfw_KeyCallback(window_, key, scancode, action, mods);
  // While a field is being typed in, Esc or Backspace edit it and do not close the game's window.
  return ImGui::GetIO().WantCaptureKeyboard;
}

bool ImGuiOverlay::OnChar(unsigned int codepoint) {
  if (!Live()) return false;
  ImGui_ImplGlfw_CharCallback(window_, codepoint);
  return ImGui::GetIO().WantTextInput;
}

void ImGuiOverlay::OnFocus(bool focused) {
  if (context_) ImGui_ImplGlfw_WindowFocusCallback(window_, focused ? GLFW_TRUE : GLFW_FALSE);
}

void ImGuiOverlay::OnCursorEnter(bool entered) {
  if (context_) ImGui_ImplGlfw_CursorEnterCallback(window_, entered ? GLFW_TRUE : GLFW_FALSE);
}

void ImGuiOverlay::Draw(float) {
  if (!Live()) return;
  ImGui::SetCurrentContext(context_);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  ImGui::NewFrame();
  if (build_) build_();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace cw::panel
