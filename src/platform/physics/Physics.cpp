/*
 * Keeps the current scene's enabled box colliders in one list, casts rays against them and turns
 * pointer presses into taps. Colliders enter and leave the list through their enable and disable
 * hooks, and a raycast walks it linearly for the nearest hit. A press remembers the collider under
 * the pointer; a release over that same collider calls the tap receivers on its node.
 */
#include "platform/physics/Physics.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/prefab/Prefab.hpp"
#include "platform/scene/Node.hpp"
#include "platform/tween/SceneServices.hpp"

namespace eng {
namespace {
struct ColliderList {
  std::uint64_t generation = 0;
  std::vector<BoxCollider*> list;  // enabled colliders, in the order they were enabled
};
ColliderList& LiveColliders() {
  static ColliderList s;
  const std::uint64_t g = SceneServices::Generation();
  // The first access after the scene generation changes empties the list, so raw pointers from the
  // previous scene are not followed.
  if (s.generation != g) {
    s.generation = g;
    s.list.clear();
  }
  return s;
}
}  // namespace

void BoxCollider::Load(PrefabFields& fields) {
  center = fields.GetVec3("center", center);
  // Negative sizes become zero, which keeps the half extents in Intersect from swapping the faces.
  size = glm::max(fields.GetVec3("size", size), glm::vec3(0.0f));
}

void BoxCollider::OnEnable() {
  LiveColliders().list.push_back(this);
  listed_ = true;
  SceneTaps::Install();
}

void BoxCollider::OnDisable() {
  if (!listed_) return;
  auto& l = LiveColliders().list;
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
  listed_ = false;
}

// Returns the ray parameter at entry, 0 when the origin is inside, or -1 on a miss. For an
// untransformed box of size 2 at the origin, a ray from z = -5 along +z gives t1 = 4 and t2 = 6,
// so 4.
float BoxCollider::Intersect(const Ray& ray) const {
  // Slab test in the box's local space; the parameter along the ray is the same in both spaces
  // because the local direction is not renormalised.
  const glm::mat4 inv = glm::inverse(GetNode().LocalToWorld());
  const glm::vec3 o = glm::vec3(inv * glm::vec4(ray.origin, 1.0f)) - center;
  const glm::vec3 d = glm::vec3(inv * glm::vec4(ray.direction, 0.0f));
  const glm::vec3 h = size * 0.5f;
  // Starting at 0 rejects boxes behind the origin, whose tmax turns negative.
  float tmin = 0.0f;
  float tmax = std::numeric_limits<float>::max();
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces would divide by almost zero; it misses unless it
    // already runs between them.
    if (std::abs(d[i]) < 1e-12f) {
      if (o[i] < -h[i] || o[i] > h[i]) return -1.0f;
      continue;
    }
    float t1 = (-h[i] - o[i]) / d[i];
    float t2 = (h[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return -1.0f;
  }
  return tmin;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
  bool found = false;
  for (BoxCollider* c : LiveColliders().list) {
    if (!c->IsActiveAndEnabled()) continue;
    const float t = c->Intersect(ray);
    if (t < 0.0f || t > maxDistance) continue;
    // hit.distance is read only once found is set, so the caller need not initialise it. On equal
    // distances the collider enabled earlier wins.
    if (!found || t < hit.distance) {
      found = true;
      hit.collider = c;
      hit.distance = t;
      hit.point = ray.origin + ray.direction * t;
    }
  }
  return found;
}

namespace {
SceneTaps& Consumer() {
  static SceneTaps taps;
  return taps;
}
// Held weakly, since the collider may be destroyed between press and release.
Weak<BoxCollider>& Pressed() {
  static Weak<BoxCollider> pressed;
  return pressed;
}
}  // namespace

void SceneTaps::Install() { PointerRouter::Add(Consumer(), PointerRouter::kScene); }

BoxCollider* SceneTaps::ColliderAt(const glm::vec2& screen) {
  Camera* cam = Camera::Main();
  if (!cam) return nullptr;
  RaycastHit hit;
  if (!Physics::Raycast(cam->ScreenPointToRay(screen), hit, cam->farClip)) return nullptr;
  return hit.collider;
}

bool SceneTaps::OnPress(const PointerEvent& e) {
  BoxCollider* c = ColliderAt(e.position);
  Pressed() = Weak<BoxCollider>(c);
  return c != nullptr;
}

void SceneTaps::OnRelease(const PointerEvent& e) {
  BoxCollider* pressed = Pressed().Get();
  Pressed().Reset();
  if (!pressed || ColliderAt(e.position) != pressed) return;
  // Copy first: a receiver may add or remove components of the node.
  std::vector<TapReceiver*> receivers;
  for (const auto& comp : pressed->GetNode().components())
    if (auto* r = dynamic_cast<TapReceiver*>(comp.get())) receivers.push_back(r);
  // Weak references let the loop skip a receiver that an earlier OnTap destroyed.
  std::vector<Weak<TapReceiver>> alive(receivers.begin(), receivers.end());
  for (auto& w : alive)
    if (TapReceiver* r = w.Get(); r && r->IsActiveAndEnabled()) r->OnTap();
}

void SceneTaps::OnCancel() { Pressed().Reset(); }

}  // namespace eng
