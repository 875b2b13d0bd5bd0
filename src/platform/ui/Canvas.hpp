#pragma once
// A canvas: the root of an interface tree. Screen-space canvases cover the window, laid out
// against a reference resolution and scaled to fit; world-space canvases float in the scene
// (the overlays above build sites) and face the camera.
#include <glm/glm.hpp>

#include <vector>

#include "platform/ui/UiComponent.hpp"

namespace eng {

/// The four interface layers, drawn in this order (later on top).
enum class UiLayer { Normal = 0, Modal = 1, Tips = 2, System = 3 };

class Canvas : public UiComponentOf<Canvas> {
 public:
  Canvas();
  Canvas(const Canvas& other);
  ~Canvas() override;
  std::string_view TypeName() const override { return "Canvas"; }
  UiKind kind() const override { return UiKind::Canvas; }
  void Load(PrefabFields& fields) override;

  /// Interface layout size the game is designed for, in reference pixels (portrait phone).
  static constexpr glm::vec2 kReferenceResolution{1080.0f, 1920.0f};

  bool worldSpace = false;
  /// Screen canvases: the layer, then `sortingOrder` (higher on top) decide the drawing order.
  /// World canvases are drawn before every screen canvas, by `sortingOrder` (higher on top,
  /// clamped to ±kWorldOrderLimit), then from far to near.
  UiLayer layer = UiLayer::Normal;
  int sortingOrder = 0;
  static constexpr int kWorldOrderLimit = 99;
  /// World canvases: turn to face the camera (keeps overlays readable from any viewing angle).
  bool faceCamera = true;
  /// World canvases: world units per canvas unit (0.01 = 100 canvas units per metre).
  float worldScale = 0.01f;

  /// Reference pixels to physical pixels for screen canvases: the largest factor that keeps the
  /// whole reference resolution on the screen.
  static float ScreenScale();
  /// Every canvas that exists (templates included), in creation order.
  static const std::vector<Canvas*>& All();
};

}  // namespace eng
