/*
 * Finds the camera the scene is viewed through and converts between world points, screen pixels
 * and rays. The view matrix comes from the node's position and rotation, the projection from the
 * lens settings, and both conversions multiply the same two matrices. The main camera is a flag on
 * the cameras themselves, looked up by walking the scene at each call.
 */
#include "platform/camera/Camera.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <vector>

#include "platform/prefab/Prefab.hpp"
#include "platform/scene/Scene.hpp"

namespace eng {

int Screen::width = 1080;
int Screen::height = 1920;

void Camera::Load(PrefabFields& fields) {
  orthographic = fields.GetBool("orthographic", orthographic);
  // The floor keeps the orthographic volume from collapsing to zero height, which the projection
  // divides by.
  orthographicSize = std::max(0.01f, fields.GetFloat("orthographicSize", orthographicSize));
  fieldOfView = std::clamp(fields.GetFloat("fieldOfView", fieldOfView), 1.0f, 179.0f);
  nearClip = fields.GetFloat("near", nearClip);
  farClip = fields.GetFloat("far", farClip);
  background = fields.GetColor("background", background);
  depth = fields.GetInt("depth", depth);
  isMain_ = fields.GetBool("main", isMain_);
}

namespace {
// Depth-first over active nodes without building a list: Main() runs every frame.
void FindCameras(const Node& n, Camera*& first, Camera*& main) {
  if (!n.activeInHierarchy()) return;
  for (const auto& c : n.components())
    if (auto* cam = dynamic_cast<Camera*>(c.get())) {
      if (!first) first = cam;
      if (!main && cam->IsMainFlagged()) main = cam;
    }
  // The walk ends once a flagged camera is found, so the earliest in depth-first order wins;
  // `first` serves only as the fallback.
  for (std::size_t i = 0; i < n.childCount() && !main; ++i) FindCameras(*n.GetChild(i), first, main);
}
}  // namespace

Camera* Camera::Main() {
  Camera* first = nullptr;
  Camera* main = nullptr;
  for (const auto& root : Scene::Current().roots()) {
    FindCameras(*root, first, main);
    if (main) return main;
  }
  return first;
}

void Camera::SetMain() {
  std::vector<Camera*> all;
  for (const auto& root : Scene::Current().roots()) root->GetComponentsInChildren(all, true);
  for (Camera* c : all) c->isMain_ = false;
  isMain_ = true;
}

glm::mat4 Camera::ViewMatrix() const {
  const Node& n = GetNode();
  const glm::vec3 eye = n.position();
  const glm::quat r = n.rotation();
  // Right-handed view: the camera looks down -Z in view space; our nodes look along +Z.
  return glm::lookAtRH(eye, eye + r * glm::vec3(0, 0, 1), r * glm::vec3(0, 1, 0));
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
  if (orthographic) {
    const float h = orthographicSize;
    // With size 10 on a 1080 x 1920 screen the aspect is 0.5625 and w = 5.625: a view 20 units
    // high and 11.25 wide.
    const float w = h * aspect;
    return glm::orthoRH_NO(-w, w, -h, h, nearClip, farClip);
  }
  return glm::perspectiveRH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
  const glm::vec4 clip = ProjectionMatrix() * view;
  // w is 1 in an orthographic projection and the view depth in perspective, where it is 0 for a
  // point in the camera's own plane.
  const glm::vec3 ndc = clip.w != 0.0f ? glm::vec3(clip) / clip.w : glm::vec3(clip);
  return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(Screen::width), (ndc.y * 0.5f + 0.5f) * static_cast<float>(Screen::height),
          -view.z};
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
  const glm::vec2 ndc(screen.x / static_cast<float>(std::max(1, Screen::width)) * 2.0f - 1.0f,
                      screen.y / static_cast<float>(std::max(1, Screen::height)) * 2.0f - 1.0f);
  const glm::mat4 inv = glm::inverse(ProjectionMatrix() * ViewMatrix());
  // Depths -1 and 1 are the near and far planes of the NO projections, so the ray starts on the
  // near plane, not at the eye.
  glm::vec4 nearP = inv * glm::vec4(ndc, -1.0f, 1.0f);
  glm::vec4 farP = inv * glm::vec4(ndc, 1.0f, 1.0f);
  nearP /= nearP.w;
  farP /= farP.w;
  return Ray{glm::vec3(nearP), glm::normalize(glm::vec3(farP - nearP))};
}

}  // namespace eng
