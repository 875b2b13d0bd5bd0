/*
 * Gives scene objects their per-frame turning: one proxy copies the rotation of a shared camera
 * node, the other adds a small turn to its own. RegisterSceneProxies makes them, and the tap
 * proxy, known by name to the prefab loader.
 */
#include "views/common/Proxies.hpp"

#include "platform/prefab/Prefab.hpp"
#include "platform/time/Time.hpp"

namespace cw {

namespace {
// Weak, so proxies simply stop turning once the camera node is destroyed.
eng::Weak<eng::Node> g_camera;
}  // namespace

void LookAtCameraProxy::SetCamera(eng::Node* camera) { g_camera = camera; }
eng::Node* LookAtCameraProxy::Camera() { return g_camera.Get(); }

void LookAtCameraProxy::LateUpdate() {
  const eng::Node* camera = g_camera.Get();
  if (!camera) return;
  const glm::quat target = camera->rotation();
  eng::Node& node = GetNode();
  if (node.rotation() != target) node.SetRotation(target);
}

void RotateProxy::Load(eng::PrefabFields& fields) { speed = fields.GetVec3("speed", speed); }

void RotateProxy::Update() {
  // Scales the turn by frame time: 90 degrees per second over a 0.02 s frame gives 1.8 degrees. A
  // frame time of zero leaves the node untouched.
  const float t = eng::Time::deltaTime;
  if (t <= 0.0f || speed == glm::vec3(0.0f)) return;
  eng::Node& node = GetNode();
  // About the node's own axes: the turn is applied on the right of its local rotation.
  node.SetLocalRotation(node.localRotation() * eng::QuatFromEulerDegrees(speed * t));
}

void RegisterSceneProxies() {
  static bool done = false;
  if (done) return;
  done = true;
  eng::ComponentRegistry::Register<LookAtCameraProxy>("LookAtCameraProxy");
  eng::ComponentRegistry::Register<RotateProxy>("RotateProxy");
  eng::ComponentRegistry::Register<ClickProxy>("ClickProxy");
}

}  // namespace cw
