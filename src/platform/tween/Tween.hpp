#pragma once
// Tweens: values that move from a start to an end over a duration along an easing curve, advanced
// once per frame by the engine. Built-in tweens drive node transforms; Tweens::Float / Vec2 / Vec3
// / Vec4 drive any value of any engine object through a setter.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <functional>
#include <span>
#include <utility>

#include "platform/scene/Object.hpp"

namespace eng {

class Node;

/// Easing curves: each maps normalised time t in [0, 1] to progress, with f(0) = 0 and f(1) = 1.
enum class Ease : std::uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  OutBack,  ///< overshoots by about 10 % before settling
};

/// The library's default easing: every tween starts with it unless SetEase says otherwise.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// Progress of `ease` at normalised time `t` (clamped to [0, 1]).
float EaseValue(Ease ease, float t);

/// A handle to one running tween. Copyable and cheap; a handle whose tween has finished, was
/// killed or whose target is gone reads as inactive, and every call on it is then a no-op. The
/// setters return the handle so calls chain right after creation:
///   Tweens::LocalScale(node, {1, 1, 1}, 0.35f).SetEase(Ease::InSine).OnComplete([] { ... });
class Tween {
 public:
  Tween() = default;

  /// True while the tween runs (created, not yet complete, not killed, target alive).
  bool IsActive() const;
  explicit operator bool() const { return IsActive(); }
  /// Stops the tween where it is. The completion callback never runs. Safe on an inactive handle.
  void Kill();
  /// Easing curve (default kDefaultEase).
  Tween& SetEase(Ease ease);
  /// Advance on real time (Time::unscaledDeltaTime) instead of scaled time.
  Tween& SetUnscaled(bool unscaled = true);
  /// Runs once, on the main thread, in the frame the tween reaches its end value, after that value
  /// was applied. It may start or kill any tweens, including one on the same target. Replaces a
  /// callback set before.
  Tween& OnComplete(std::function<void()> callback);
  /// Seconds advanced so far and the total, for diagnostics (0 when inactive).
  float Elapsed() const;
  float Duration() const;

 private:
  friend class Tweens;
  Tween(std::uint32_t slot, std::uint32_t generation) : slot_(slot), generation_(generation) {}
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;  // 0: never a live tween
};

/// Options of a path tween. Paths are straight segments in full 3D; the node's rotation is left
/// alone.
struct PathOptions {
  /// Samples per segment for curved paths. Accepted for compatibility with authored values; a
  /// straight-segment path is exact and does not use it.
  int resolution = 10;
};

/// Creates and advances tweens. Process-wide, main thread only; the tweens belong to the current
/// scene and are dropped with it.
///
/// Timing contract:
/// - A tween is created at its start value; it first advances in the next frame's tween step
///   (FramePhase::AfterUpdate, see SceneServices), never in the frame it was created.
/// - Each step adds the frame's delta time (scaled, or unscaled with SetUnscaled) to its elapsed
///   time. In the step where elapsed >= duration the exact end value is applied and the tween
///   completes (a duration <= 0 completes in its first step).
/// - A tween whose target object was destroyed stops silently: no further writes, no callback.
/// - Two tweens on the same property both run; the one created later writes last and wins.
///
/// Start values are read when the tween is created.
class Tweens {
 public:
  // --- node transforms -----------------------------------------------------------------------
  /// World position to `to` (scene units).
  static Tween Position(Node& node, const glm::vec3& to, float duration);
  /// Local position (relative to the parent) to `to`.
  static Tween LocalPosition(Node& node, const glm::vec3& to, float duration);
  /// Local scale to `to`.
  static Tween LocalScale(Node& node, const glm::vec3& to, float duration);
  /// World rotation to the Euler angles `degrees` (Z, X, then Y, as Node uses), along the shortest
  /// arc.
  static Tween Rotation(Node& node, const glm::vec3& degrees, float duration);
  /// Local rotation to the Euler angles `degrees`, along the shortest arc.
  static Tween LocalRotation(Node& node, const glm::vec3& degrees, float duration);
  /// Turns the node so that its forward axis (+Z) points at `worldPoint` at the end (up = +Y).
  /// With `keepUpright` only the yaw changes (the point is taken at the node's height). A point
  /// at the node's own position keeps the current rotation.
  static Tween LookAt(Node& node, const glm::vec3& worldPoint, float duration, bool keepUpright = false);
  /// Moves the node's world position from where it is through each of `points` in turn, at a
  /// constant speed along the whole polyline (the easing applies to the distance travelled).
  /// A first point equal to the current position is simply a zero-length segment.
  static Tween Path(Node& node, std::span<const glm::vec3> points, float duration, PathOptions options = {});

  // --- any value of any engine object ----------------------------------------------------------
  /// The generic entry point. Tweens a value from `from` to `to` and hands each frame's value to
  /// `setter(target, value)`. `target` is held weakly: once the object is destroyed the tween
  /// stops quietly. `setter` is any callable `void(T&, V)`; a captureless lambda costs no
  /// allocation. Example (a transparency group's alpha):
  ///   Tweens::Float(Weak<CanvasGroup>(&group), group.alpha, 0.0f, 0.3f,
  ///                 [](CanvasGroup& g, float a) { g.alpha = a; });
  template <class T, class F>
  static Tween Float(Weak<T> target, float from, float to, float duration, F setter) {
    return Generic<T>(target, glm::vec4(from, 0, 0, 0), glm::vec4(to, 0, 0, 0), duration,
                      [setter](void* t, const glm::vec4& v) { setter(*static_cast<T*>(t), v.x); });
  }
  template <class T, class F>
  static Tween Vec2(Weak<T> target, const glm::vec2& from, const glm::vec2& to, float duration, F setter) {
    return Generic<T>(target, glm::vec4(from, 0, 0), glm::vec4(to, 0, 0), duration,
                      [setter](void* t, const glm::vec4& v) { setter(*static_cast<T*>(t), glm::vec2(v)); });
  }
  template <class T, class F>
  static Tween Vec3(Weak<T> target, const glm::vec3& from, const glm::vec3& to, float duration, F setter) {
    return Generic<T>(target, glm::vec4(from, 0), glm::vec4(to, 0), duration,
                      [setter](void* t, const glm::vec4& v) { setter(*static_cast<T*>(t), glm::vec3(v)); });
  }
  template <class T, class F>
  static Tween Vec4(Weak<T> target, const glm::vec4& from, const glm::vec4& to, float duration, F setter) {
    return Generic<T>(target, from, to, duration, [setter](void* t, const glm::vec4& v) { setter(*static_cast<T*>(t), v); });
  }

  // --- management ------------------------------------------------------------------------------
  /// Kills every tween whose target is `object` (no callbacks). Returns how many were killed.
  static int KillTweensOf(const Object& object);
  /// Kills every tween (no callbacks).
  static void KillAll();
  /// Number of running tweens.
  static int ActiveCount();
  /// Pre-sizes the pool so that up to `count` simultaneous tweens never allocate (default 256),
  /// paths of up to 8 points included.
  static void Reserve(int count);
  /// The per-frame step; called by the engine (SceneServices), not by game code.
  static void StepFrame();
  /// Drops the replaced scene's tweens and sizes the pool (256 slots, more if Reserve asked for
  /// more). Called by SceneServices when it hooks a new scene, so that no frame allocates for it.
  static void OnSceneStarted();

  using Applier = std::function<void(void*, const glm::vec4&)>;

 private:
  friend class Tween;
  template <class T>
  static Tween Generic(Weak<T> target, const glm::vec4& from, const glm::vec4& to, float duration, Applier apply) {
    T* object = target.Get();
    if (!object) return Tween();
    return StartGeneric(static_cast<const Object&>(*object), object, from, to, duration, std::move(apply));
  }
  static Tween Wrap(std::pair<std::uint32_t, std::uint32_t> handle);
  static Tween StartGeneric(const Object& lifetime, void* target, const glm::vec4& from, const glm::vec4& to, float duration,
                            Applier apply);
};

}  // namespace eng
