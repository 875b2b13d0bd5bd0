#pragma once
// Pointer input (mouse or one finger) as a stream of press / move / release events, routed to a
// chain of consumers in priority order: the interface first, then taps on scene colliders.
#include <glm/glm.hpp>

#include <functional>
#include <vector>

namespace eng {

enum class PointerPhase { Press, Move, Release, Cancel };

struct PointerEvent {
  PointerPhase phase;
  /// Screen pixels, bottom-left origin (see eng::Screen).
  glm::vec2 position;
};

/// A consumer in the chain. On Press it answers whether it takes the gesture; the consumer that
/// took the press receives every later event of that gesture up to Release / Cancel, and nobody
/// else does.
class PointerConsumer {
 public:
  virtual ~PointerConsumer() = default;
  virtual bool OnPress(const PointerEvent& e) = 0;
  virtual void OnMove(const PointerEvent& /*e*/) {}
  virtual void OnRelease(const PointerEvent& /*e*/) {}
  virtual void OnCancel() {}
};

/// Routes pointer events. Process-wide; the window host (or a test) feeds it.
class PointerRouter {
 public:
  /// Priorities: lower numbers are asked first. The interface uses kInterface, scene taps kScene.
  static constexpr int kInterface = 0;
  static constexpr int kScene = 100;

  /// Lists `consumer` at `priority`. Adding one already listed only moves it to that priority:
  /// a press it holds keeps going to it (the interface re-adds itself whenever a canvas is made,
  /// which may be in the middle of a finger's press).
  static void Add(PointerConsumer& consumer, int priority);
  /// Unlists `consumer`; a press it holds ends without a release.
  static void Remove(PointerConsumer& consumer);
  /// Feeds one event. Events are dispatched immediately on the calling (main) thread.
  static void Dispatch(const PointerEvent& e);
  /// Convenience for tests and scripts: press and release at one point.
  static void Tap(const glm::vec2& position);
  /// Where the pointer is (last event) and whether it is down.
  static glm::vec2 Position();
  static bool IsDown();
  /// Forgets all consumers and the gesture in progress (eng::ResetEngine).
  static void Reset();
};

}  // namespace eng
