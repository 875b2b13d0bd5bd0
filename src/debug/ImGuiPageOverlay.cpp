#include "debug/ImGuiPageOverlay.hpp"

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_internal.h>  // the windows' rectangles, for the press's hit test

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <string_view>

#include "platform/log/Log.hpp"

namespace cw::panel {
namespace {

// The keys the panel's fields edit with, as ImGui's key map indices.
struct NamedKey {
  std::string_view name;
  ImGuiKey key;
};
constexpr NamedKey kKeys[] = {
    {"Tab", ImGuiKey_Tab},         {"ArrowLeft", ImGuiKey_LeftArrow}, {"ArrowRight", ImGuiKey_RightArrow},
    {"ArrowUp", ImGuiKey_UpArrow}, {"ArrowDown", ImGuiKey_DownArrow}, {"Home", ImGuiKey_Home},
    {"End", ImGuiKey_End},         {"Delete", ImGuiKey_Delete},       {"Backspace", ImGuiKey_Backspace},
    {"Enter", ImGuiKey_Enter},     {"Escape", ImGuiKey_Escape},
};

// A page narrower than this (CSS pixels) is a phone's: the panel is drawn larger.
constexpr double kPhoneWidth = 600.0;

}  // namespace

void ImGuiPageOverlay::Attach() {
  if (context_) return;
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.BackendPlatformName = "carworks page";
  for (std::size_t i = 0; i < std::size(kKeys); ++i) io.KeyMap[kKeys[i].key] = static_cast<int>(i);
  ImGui::StyleColorsDark();
  if (!ImGui_ImplOpenGL3_Init("#version 300 es")) {
    eng::log::Error("debug panel: the ImGui renderer could not start; no panel");
    ImGui::DestroyContext(context_);
    context_ = nullptr;
  }
}

void ImGuiPageOverlay::Detach() {
  if (!context_) return;
  ImGui::SetCurrentContext(context_);
  // The objects of a lost context are not deleted: they are gone already.
  if (!contextLost_) ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext(context_);
  context_ = nullptr;
}

void ImGuiPageOverlay::ContextRestored() {
  contextLost_ = false;
  if (!context_) return;
  ImGui::SetCurrentContext(context_);
  // The old names mean nothing in the new context: forget them, then make the objects again.
  ImGui_ImplOpenGL3_DestroyDeviceObjects();
  ImGui_ImplOpenGL3_CreateDeviceObjects();
}

bool ImGuiPageOverlay::OverWindow(float x, float y) const {
  const ImGuiContext& g = *context_;
  for (const ImGuiWindow* w : g.Windows)
    // Between frames Active still tells whether the window was drawn in the last one.
    if (w->Active && !w->Hidden && w->Rect().Contains(ImVec2(x, y))) return true;
  return false;
}

bool ImGuiPageOverlay::OnPointer(Phase phase, double cssX, double cssY) {
  if (!Live()) return false;
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  const float x = static_cast<float>(cssX), y = static_cast<float>(cssY);
  switch (phase) {
    case Phase::Press:
      // Hit-tested now, not by last frame's hover: a finger has no hover.
      if (!OverWindow(x, y)) return false;
      io.MousePos = ImVec2(x, y);
      down_ = true;
      pressPending_ = true;
      return true;
    case Phase::Move: io.MousePos = ImVec2(x, y); return down_;
    case Phase::Release:
      io.MousePos = ImVec2(x, y);
      down_ = false;
      return true;
    case Phase::Cancel:
      io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
      down_ = false;
      return true;
  }
  return false;
}

bool ImGuiPageOverlay::OnKey(const char* key, bool down) {
  if (std::strcmp(key, "F1") == 0) {
    if (down && context_) visible_ = !visible_;
    return true;
  }
  if (!Live()) return false;
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  if (!io.WantCaptureKeyboard) return false;
  const std::string_view name(key);
  for (std::size_t i = 0; i < std::size(kKeys); ++i)
    if (kKeys[i].name == name) io.KeysDown[i] = down;
  // A printable key is one character (UTF-8): it types that character.
  if (down && !name.empty() && (name.size() == 1 || (static_cast<unsigned char>(name[0]) >= 0xC0 && name.size() <= 4)))
    io.AddInputCharactersUTF8(key);
  return true;
}

void ImGuiPageOverlay::Draw(float realDt, double cssWidth, double cssHeight, double pixelRatio) {
  if (!Live() || contextLost_) return;
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(cssWidth), static_cast<float>(cssHeight));
  io.DisplayFramebufferScale = ImVec2(static_cast<float>(pixelRatio), static_cast<float>(pixelRatio));
  io.DeltaTime = std::max(realDt, 1e-4f);
  // Fingers need larger targets than a mouse.
  const float scale = cssWidth < kPhoneWidth ? 1.6f : 1.0f;
  if (scale != scale_) {
    ImGuiStyle fresh;
    ImGui::StyleColorsDark(&fresh);
    fresh.ScaleAllSizes(scale);
    ImGui::GetStyle() = fresh;
    io.FontGlobalScale = scale;
    scale_ = scale;
  }
  io.MouseDown[0] = down_ || pressPending_;
  pressPending_ = false;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  if (build_) build_();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace cw::panel
