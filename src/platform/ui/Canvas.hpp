#pragma once
// A canvas: the root of an interface tree. Screen-space canvases cover the window, laid out
// against a reference resolution and scaled to fit; world-space canvases float in the scene
// (the overlays above build sites) and face the camera. The reference turns with the screen: a
// screen wider than tall lays out against 1920 x 1080 and uses the landscape placements of its
// templates (RectTransform, LayoutGroup), so the short side always spans 1080 reference pixels
// and a phone turned sideways draws its text at the portrait size.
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
  /// The same turned sideways: the layout size of landscape screens.
  static constexpr glm::vec2 kLandscapeReference{kReferenceResolution.y, kReferenceResolution.x};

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
  /// World canvases: a label read over the scene (a build overlay's figures). It is drawn, hit
  /// and measured OverlayMagnification() times as large as `worldScale` says, about its node.
  bool overlay = false;

  /// How much larger than authored every overlay canvas is drawn: 1 (the default, and after
  /// ResetEngine) up to 4. A game raises it while its camera shows the scene smaller than it was
  /// designed for (a phone turned sideways), so its labels keep their on-screen size.
  static void SetOverlayMagnification(float magnification);
  static float OverlayMagnification();
  /// World units per canvas unit as drawn: `worldScale`, times the magnification for an overlay.
  float DrawnWorldScale() const { return overlay ? worldScale * OverlayMagnification() : worldScale; }
  /// Scene units it is drawn nearer the camera than its node, along the view: 0, but
  /// kOverlayDepthLift for an overlay while magnified, which is larger than the models it labels
  /// and would otherwise sink into the next row of them. Under an orthographic camera only what
  /// hides what changes; a model nearer still (the showcase's car) hides it as before.
  static constexpr float kOverlayDepthLift = 12.0f;
  float DepthLift() const { return overlay && OverlayMagnification() > 1.0f ? kOverlayDepthLift : 0.0f; }

  /// Whether screen canvases lay out for landscape: the screen (Screen::width x height) is wider
  /// than tall. A square screen is portrait.
  static bool Landscape();
  /// Reference pixels to physical pixels for screen canvases: the largest factor that keeps the
  /// whole reference resolution of the screen's orientation on the screen. A screen canvas is
  /// then (width, height) / ScreenScale() reference pixels: at least 1080 x 1920 in portrait,
  /// 1920 x 1080 in landscape, longer on the axis where the screen is relatively longer.
  static float ScreenScale();
  /// Every canvas that exists (templates included), in creation order.
  static const std::vector<Canvas*>& All();
};

}  // namespace eng
