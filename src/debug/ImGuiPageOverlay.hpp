#pragma once
// Dear ImGui over the game in the browser page: the context, the OpenGL 3 backend (WebGL 2 is
// OpenGL ES 3), the page's pointer and keys fed to ImGui, and the capture that keeps the game from
// seeing what was meant for the panel: a press (a click or the first finger) on one of ImGui's
// windows is ImGui's with all that follows; anywhere else it is the game's. F1 shows or hides the
// overlay. On a phone-sized page everything is drawn larger, for fingers.
#include <functional>

#include "platform/host/PageOverlay.hpp"

struct ImGuiContext;

namespace cw::panel {

class ImGuiPageOverlay final : public eng::PageOverlay {
 public:
  /// Builds one frame's ImGui windows (between ImGui::NewFrame and ImGui::Render).
  using Build = std::function<void()>;
  explicit ImGuiPageOverlay(Build build) : build_(std::move(build)) {}
  ImGuiPageOverlay(const ImGuiPageOverlay&) = delete;
  ImGuiPageOverlay& operator=(const ImGuiPageOverlay&) = delete;
  ~ImGuiPageOverlay() override { Detach(); }

  void SetVisible(bool visible) { visible_ = visible; }
  bool visible() const { return visible_; }

  void Attach() override;
  void Detach() override;
  void ContextLost() override { contextLost_ = true; }
  void ContextRestored() override;
  bool OnPointer(Phase phase, double cssX, double cssY) override;
  bool OnKey(const char* key, bool down) override;
  void Draw(float realDt, double cssWidth, double cssHeight, double pixelRatio) override;

 private:
  bool Live() const { return context_ != nullptr && visible_; }
  // True when an ImGui window drawn last frame lies under the point (CSS pixels).
  bool OverWindow(float x, float y) const;
  Build build_;
  ImGuiContext* context_ = nullptr;
  bool visible_ = true;
  bool contextLost_ = false;
  bool down_ = false;
  bool pressPending_ = false;  // a press not yet shown to ImGui: it lasts at least one frame
  float scale_ = 0.0f;         // the sizes' scale the style was last made for
};

}  // namespace cw::panel
