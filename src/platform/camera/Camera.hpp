#pragma once
// The scene camera and the screen it draws to. The game uses one orthographic main camera looking
// down at the site; conversions between world points, screen pixels and rays live here so that
// tap detection, the renderer and world-space overlays agree.
#include <glm/glm.hpp>

#include "platform/scene/Component.hpp"

namespace eng {

/// Size of the drawable surface in physical pixels (set by the window host; headless default
/// 1080 x 1920, a portrait phone). Origin of screen coordinates: bottom-left, y up.
struct Screen {
  static int width;
  static int height;
  /// Physical pixels per interface reference pixel is computed by the interface toolkit; this is
  /// only the surface.
  static float Aspect() { return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f; }
};

struct Ray {
  glm::vec3 origin;
  glm::vec3 direction;  // unit length
};

/// A camera on a node: it looks along the node's +Z axis, with +Y up.
class Camera : public ComponentOf<Camera> {
 public:
  std::string_view TypeName() const override { return "Camera"; }
  void Load(PrefabFields& fields) override;

  /// Orthographic projection (true, the game's) or perspective.
  bool orthographic = true;
  /// Half the vertical extent of the view in world units (orthographic; > 0).
  float orthographicSize = 10.0f;
  /// Vertical field of view in degrees (perspective; 1..179).
  float fieldOfView = 60.0f;
  /// Clip planes in world units along the view axis (0 < near < far).
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  /// Clear colour (linear 0..1 RGBA).
  glm::vec4 background{0.55f, 0.78f, 0.93f, 1.0f};
  /// Cameras with higher depth draw later (on top).
  int depth = 0;

  /// The first enabled camera on a node tagged MainCamera, else the first camera; null when none.
  static Camera* Main();
  /// Marks this camera as the main one.
  void SetMain();
  bool IsMainFlagged() const { return isMain_; }

  glm::mat4 ViewMatrix() const;
  /// Projection for the given aspect (width / height); by default the screen's.
  glm::mat4 ProjectionMatrix(float aspect) const;
  glm::mat4 ProjectionMatrix() const { return ProjectionMatrix(Screen::Aspect()); }
  /// World point to screen pixels (x, y from bottom-left; z = distance along the view axis).
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  /// Ray from the camera through a screen pixel (bottom-left origin).
  Ray ScreenPointToRay(const glm::vec2& screen) const;

 private:
  bool isMain_ = false;
};

}  // namespace eng
