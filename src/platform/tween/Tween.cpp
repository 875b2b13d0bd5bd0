#include "platform/tween/Tween.hpp"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/scene/Node.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/time/Time.hpp"
#include "platform/tween/SceneServices.hpp"

namespace eng {

float EaseValue(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float kHalfPi = glm::half_pi<float>();
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return -(std::cos(glm::pi<float>() * t) - 1.0f) * 0.5f;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      const float u = 1.0f - t;
      return 1.0f - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      const float u = 1.0f - t;
      return 1.0f - 4.0f * u * u * u;
    }
    case Ease::OutBack: {
      constexpr float c1 = 1.70158f;
      constexpr float c3 = c1 + 1.0f;
      const float u = t - 1.0f;
      return 1.0f + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

namespace {

enum class Kind : std::uint8_t { Position, LocalPosition, LocalScale, Rotation, LocalRotation, Path, Generic };

struct Slot {
  std::uint32_t generation = 0;
  bool alive = false;
  bool unscaled = false;
  Ease ease = kDefaultEase;
  Kind kind = Kind::Generic;
  float duration = 0.0f;
  double elapsed = 0.0;  // double: thousands of float additions would drift off the end frame
  // Time::frameCount of the frame that created it (-1: between frames). That frame's delta time
  // was spent before the tween existed, so its step skips the tween.
  std::int64_t bornFrame = -1;
  std::weak_ptr<const void> lifetime;
  void* target = nullptr;
  glm::vec4 from{0.0f};
  glm::vec4 to{0.0f};
  glm::quat qFrom{1, 0, 0, 0};
  glm::quat qTo{1, 0, 0, 0};
  // Path: points[0] is the start; cumulative[i] is the distance from the start to points[i].
  // Both keep their capacity when the slot is reused.
  std::vector<glm::vec3> points;
  std::vector<float> cumulative;
  Tweens::Applier apply;
  std::function<void()> onComplete;
};

struct Pool {
  std::vector<Slot> slots;
  std::vector<std::uint32_t> active;  // slot indices in creation order
  std::vector<std::uint32_t> free;
  std::uint32_t nextGeneration = 1;  // process-wide, so a stale handle never matches a new tween
  std::uint64_t sceneGeneration = 0;
  bool stepping = false;
};

constexpr std::size_t kDefaultReserve = 256;
// Points a path tween holds without allocating (the flying units use two or three).
constexpr std::size_t kPathPointsKept = 8;
// Seconds by which a tween may fall short of its duration and still end in this frame.
constexpr double kEndTolerance = 1e-5;

Pool& P() {
  static Pool p;
  return p;
}

// Makes the first `n` slots now, each with room for a short path, so that neither a new
// high-water mark of tweens nor a slot's first path allocates during a frame.
void ReservePool(Pool& p, std::size_t n) {
  p.slots.reserve(n);
  p.active.reserve(n);
  p.free.reserve(n);
  while (p.slots.size() < n) {
    Slot& s = p.slots.emplace_back();
    s.points.reserve(kPathPointsKept);
    s.cumulative.reserve(kPathPointsKept);
    p.free.push_back(static_cast<std::uint32_t>(p.slots.size() - 1));
  }
}

// Drops tweens of a scene that was replaced (their targets are gone anyway).
Pool& Live() {
  Pool& p = P();
  const std::uint64_t g = SceneServices::Generation();
  if (p.sceneGeneration != g) {
    p.sceneGeneration = g;
    p.active.clear();
    p.free.clear();
    for (std::uint32_t i = 0; i < p.slots.size(); ++i) {
      Slot& s = p.slots[i];
      s.alive = false;
      s.apply = nullptr;
      s.onComplete = nullptr;
      s.lifetime.reset();
      p.free.push_back(i);
    }
    if (p.slots.size() < kDefaultReserve) ReservePool(p, kDefaultReserve);
  }
  return p;
}

Slot* Find(std::uint32_t slot, std::uint32_t generation) {
  Pool& p = P();
  if (generation == 0 || slot >= p.slots.size()) return nullptr;
  Slot& s = p.slots[slot];
  if (s.generation != generation || !s.alive) return nullptr;
  return &s;
}

void Retire(Slot& s) {
  s.alive = false;
  s.apply = nullptr;
  s.onComplete = nullptr;
  s.lifetime.reset();
  s.target = nullptr;
}

std::pair<std::uint32_t, Slot*> Allocate(const Object& lifetime, void* target, Kind kind, float duration) {
  Pool& p = Live();
  std::uint32_t index;
  if (!p.free.empty()) {
    index = p.free.back();
    p.free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(p.slots.size());
    p.slots.emplace_back();
  }
  Slot& s = p.slots[index];
  s.generation = p.nextGeneration++;
  if (p.nextGeneration == 0) p.nextGeneration = 1;
  s.alive = true;
  s.unscaled = false;
  s.ease = kDefaultEase;
  s.kind = kind;
  s.duration = duration;
  s.elapsed = 0.0;
  s.bornFrame = Scene::Current().inFrame() ? Time::frameCount : -1;
  s.lifetime = lifetime.LifetimeToken();
  s.target = target;
  s.points.clear();
  s.cumulative.clear();
  p.active.push_back(index);
  return {index, &s};
}

using Handle = std::pair<std::uint32_t, std::uint32_t>;
Handle StartVector(Node& node, Kind kind, const glm::vec3& from, const glm::vec3& to, float duration);

glm::vec3 PathPoint(const Slot& s, float progress) {
  const float total = s.cumulative.back();
  if (total <= 0.0f) return s.points.back();
  const float d = progress * total;
  // Segments are few (a handful of points); a linear scan beats anything clever here.
  std::size_t i = 1;
  while (i + 1 < s.points.size() && s.cumulative[i] < d) ++i;
  const float segStart = s.cumulative[i - 1];
  const float segLen = s.cumulative[i] - segStart;
  const float u = segLen > 0.0f ? (d - segStart) / segLen : 1.0f;
  return glm::mix(s.points[i - 1], s.points[i], u);
}

void ApplyValue(Slot& s, float progress, bool done) {
  if (s.kind == Kind::Generic) {
    s.apply(s.target, done ? s.to : glm::mix(s.from, s.to, progress));
    return;
  }
  Node& node = *static_cast<Node*>(s.target);
  const glm::vec3 v = done ? glm::vec3(s.to) : glm::vec3(glm::mix(s.from, s.to, progress));
  switch (s.kind) {
    case Kind::Position: node.SetPosition(v); break;
    case Kind::LocalPosition: node.SetLocalPosition(v); break;
    case Kind::LocalScale: node.SetLocalScale(v); break;
    case Kind::Rotation: node.SetRotation(done ? s.qTo : glm::slerp(s.qFrom, s.qTo, progress)); break;
    case Kind::LocalRotation: node.SetLocalRotation(done ? s.qTo : glm::slerp(s.qFrom, s.qTo, progress)); break;
    case Kind::Path: node.SetPosition(done ? s.points.back() : PathPoint(s, progress)); break;
    case Kind::Generic: break;
  }
}

glm::quat Shortest(const glm::quat& from, glm::quat to) {
  if (glm::dot(from, to) < 0.0f) to = -to;
  return to;
}

Handle StartRotation(Node& node, Kind kind, const glm::quat& from, const glm::quat& to, float duration);

}  // namespace

// --- handle ------------------------------------------------------------------------------------

bool Tween::IsActive() const {
  Slot* s = Find(slot_, generation_);
  return s && !s->lifetime.expired();
}

void Tween::Kill() {
  if (Slot* s = Find(slot_, generation_)) Retire(*s);
}

Tween& Tween::SetEase(Ease ease) {
  if (Slot* s = Find(slot_, generation_)) s->ease = ease;
  return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
  if (Slot* s = Find(slot_, generation_)) s->unscaled = unscaled;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (Slot* s = Find(slot_, generation_)) s->onComplete = std::move(callback);
  return *this;
}

float Tween::Elapsed() const {
  const Slot* s = Find(slot_, generation_);
  return s ? static_cast<float>(s->elapsed) : 0.0f;
}

float Tween::Duration() const {
  const Slot* s = Find(slot_, generation_);
  return s ? s->duration : 0.0f;
}

// --- creation ----------------------------------------------------------------------------------

Tween Tweens::Wrap(std::pair<std::uint32_t, std::uint32_t> handle) { return Tween(handle.first, handle.second); }

namespace {
Handle StartVector(Node& node, Kind kind, const glm::vec3& from, const glm::vec3& to, float duration) {
  auto [index, s] = Allocate(node, &node, kind, duration);
  s->from = glm::vec4(from, 0.0f);
  s->to = glm::vec4(to, 0.0f);
  return {index, s->generation};
}
}  // namespace

Tween Tweens::Position(Node& node, const glm::vec3& to, float duration) {
  return Wrap(StartVector(node, Kind::Position, node.position(), to, duration));
}

Tween Tweens::LocalPosition(Node& node, const glm::vec3& to, float duration) {
  return Wrap(StartVector(node, Kind::LocalPosition, node.localPosition(), to, duration));
}

Tween Tweens::LocalScale(Node& node, const glm::vec3& to, float duration) {
  return Wrap(StartVector(node, Kind::LocalScale, node.localScale(), to, duration));
}

Tween Tweens::Rotation(Node& node, const glm::vec3& degrees, float duration) {
  return Wrap(StartRotation(node, Kind::Rotation, node.rotation(), QuatFromEulerDegrees(degrees), duration));
}

Tween Tweens::LocalRotation(Node& node, const glm::vec3& degrees, float duration) {
  return Wrap(StartRotation(node, Kind::LocalRotation, node.localRotation(), QuatFromEulerDegrees(degrees), duration));
}

Tween Tweens::LookAt(Node& node, const glm::vec3& worldPoint, float duration, bool keepUpright) {
  const glm::vec3 from = node.position();
  glm::vec3 dir = worldPoint - from;
  if (keepUpright) dir.y = 0.0f;
  const glm::quat start = node.rotation();
  glm::quat end = start;
  const float len = glm::length(dir);
  if (len > 1e-6f) {
    const glm::vec3 f = dir / len;
    glm::vec3 up(0, 1, 0);
    if (std::abs(glm::dot(f, up)) > 0.9999f) up = glm::vec3(0, 0, 1);
    end = glm::quatLookAtLH(f, up);  // +Z onto f, as Node::LookAt
  }
  return Wrap(StartRotation(node, Kind::Rotation, start, end, duration));
}

Tween Tweens::Path(Node& node, std::span<const glm::vec3> points, float duration, PathOptions /*options*/) {
  auto [index, s] = Allocate(node, &node, Kind::Path, duration);
  s->points.push_back(node.position());
  for (const glm::vec3& p : points) s->points.push_back(p);
  s->cumulative.push_back(0.0f);
  for (std::size_t i = 1; i < s->points.size(); ++i)
    s->cumulative.push_back(s->cumulative.back() + glm::distance(s->points[i - 1], s->points[i]));
  return Tween(index, s->generation);
}

namespace {
Handle StartRotation(Node& node, Kind kind, const glm::quat& from, const glm::quat& to, float duration) {
  auto [index, s] = Allocate(node, &node, kind, duration);
  s->qFrom = from;
  s->qTo = Shortest(from, to);
  return {index, s->generation};
}
}  // namespace

Tween Tweens::StartGeneric(const Object& lifetime, void* target, const glm::vec4& from, const glm::vec4& to, float duration,
                           Applier apply) {
  auto [index, s] = Allocate(lifetime, target, Kind::Generic, duration);
  s->from = from;
  s->to = to;
  s->apply = std::move(apply);
  return Tween(index, s->generation);
}

// --- management --------------------------------------------------------------------------------

int Tweens::KillTweensOf(const Object& object) {
  Pool& p = Live();
  const auto token = object.LifetimeToken();
  int killed = 0;
  for (std::uint32_t i : p.active) {
    Slot& s = p.slots[i];
    if (!s.alive) continue;
    // Same control block: owner_before both ways false.
    if (!s.lifetime.owner_before(token) && !token.owner_before(s.lifetime)) {
      Retire(s);
      ++killed;
    }
  }
  return killed;
}

void Tweens::KillAll() {
  Pool& p = Live();
  for (std::uint32_t i : p.active) Retire(p.slots[i]);
}

int Tweens::ActiveCount() {
  Pool& p = Live();
  int n = 0;
  for (std::uint32_t i : p.active) {
    const Slot& s = p.slots[i];
    if (s.alive && !s.lifetime.expired()) ++n;
  }
  return n;
}

void Tweens::Reserve(int count) { ReservePool(Live(), static_cast<std::size_t>(std::max(0, count))); }

void Tweens::OnSceneStarted() { Live(); }

void Tweens::StepFrame() {
  Pool& p = Live();
  if (p.stepping) return;
  p.stepping = true;
  // Tweens created by callbacks during this pass are appended past `count` and wait for the next
  // frame; killed slots stay out of the free list until the pass ends, so no slot is reused
  // while the pass may still visit it.
  const std::size_t count = p.active.size();
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint32_t index = p.active[k];
    Slot* s = &p.slots[index];
    if (!s->alive) continue;
    if (s->lifetime.expired()) {
      Retire(*s);
      continue;
    }
    if (s->bornFrame == Time::frameCount) continue;
    s->elapsed += static_cast<double>(s->unscaled ? Time::unscaledDeltaTime : Time::deltaTime);
    // A frame time like 1/50 s is stored a hair short in float; without the tolerance a 0.5 s
    // tween would end one frame late.
    const bool done = s->elapsed + kEndTolerance >= static_cast<double>(s->duration);
    const float progress = done ? 1.0f : EaseValue(s->ease, static_cast<float>(s->elapsed / static_cast<double>(s->duration)));
    ApplyValue(*s, progress, done);
    if (!done) continue;
    std::function<void()> callback = std::move(s->onComplete);
    Retire(*s);
    // The callback may create tweens (growing `slots`): never touch `s` after it.
    if (callback) callback();
  }
  std::size_t w = 0;
  for (std::size_t k = 0; k < p.active.size(); ++k) {
    const std::uint32_t index = p.active[k];
    if (p.slots[index].alive) p.active[w++] = index;
    else p.free.push_back(index);
  }
  p.active.resize(w);
  p.stepping = false;
}

}  // namespace eng
