#pragma once
// Keyframe animators: named states that play clips of child-node transforms, switched by triggers
// and exit times, as authored in the prefab JSON (format in docs/prefab-components-scene.md).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.hpp"
#include "platform/scene/Object.hpp"

namespace eng {

class Node;

/// One keyframe: seconds from the clip start and the value (position / scale in units, rotation
/// in Euler degrees as authored).
struct AnimKey {
  float time = 0.0f;
  glm::vec3 value{0.0f};
  /// Rotation tracks: `value` as a quaternion, made once at load so frames blend quaternions
  /// instead of converting angles. Loading splits a turn of more than kMaxKeyTurnDegrees about
  /// any axis between two keys into shorter ones, so a spin authored as 0 -> 360 still spins.
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  static constexpr float kMaxKeyTurnDegrees = 90.0f;
};

enum class AnimProperty : std::uint8_t { LocalPosition, LocalRotation, LocalScale };

/// The keys of one property of one node under the animator ("" is the animator's own node).
/// Values between keys are linear; before the first key and after the last the end keys hold.
struct AnimTrack {
  std::string path;
  AnimProperty property = AnimProperty::LocalPosition;
  std::vector<AnimKey> keys;  // ascending time
};

struct AnimClip {
  std::string name;
  float length = 1.0f;  ///< seconds (> 0); normalised time 1 is the end
  bool loop = false;    ///< looping clips wrap; others hold their last pose
  std::vector<AnimTrack> tracks;
  std::size_t firstBinding = 0;  ///< index of tracks[0] among all tracks of the controller
};

struct AnimState {
  std::string name;
  int clip = -1;  ///< index into clips; -1: a state that poses nothing
  float speed = 1.0f;
  /// Computed when the controller is installed: the state poses nothing (no clip, or one without
  /// tracks) and every transition out of it waits for a trigger alone, so until a trigger is set
  /// a frame only advances its time.
  bool still = false;
};

/// Switches from `from` (-1: from any state) to `to` when its conditions hold: the trigger is set
/// (if it names one) and the state's normalised time has reached `exitTime` (if >= 0).
/// A from-any transition never fires into the state that is already playing unless
/// `canTransitionToSelf` is set; then it restarts that state at time 0. A restart by exit time
/// alone needs `exitTime` > 0, or it would restart the state every frame.
struct AnimTransition {
  int from = -1;
  int to = 0;
  int trigger = -1;
  float exitTime = -1.0f;
  bool canTransitionToSelf = false;
};

/// The immutable definition shared by every copy of an animator.
struct AnimController {
  std::vector<AnimClip> clips;
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;
  std::vector<std::string> triggers;  ///< at most kMaxTriggers
  int defaultState = 0;
  std::size_t bindingCount = 0;
  static constexpr int kMaxTriggers = 64;

  int FindState(std::string_view name) const;
  int FindTrigger(std::string_view name) const;
};

/// Plays one controller on layer 0 of its node.
///
/// Each frame (FramePhase::AfterUpdate, after tweens): the state's time advances by delta time x
/// `speed` x the state's speed; then at most one transition fires (from-any transitions first,
/// then the state's own, each in authored order; a from-any one skips the state already playing
/// unless it may transition to itself) and the new state starts at time 0, consuming the trigger
/// that fired it; then the current clip's pose is written to the nodes it animates.
/// A trigger stays set until a transition consumes it or ResetTrigger clears it.
/// Becoming enabled (including re-activation of its node) restarts the default state with every
/// trigger cleared, so a pooled character always starts from its rest pose, unless Play was called
/// while the animator was not enabled: then that state and moment are what it starts with.
class Animator : public ComponentOf<Animator, Behaviour> {
 public:
  Animator() = default;
  Animator(const Animator& other);
  std::string_view TypeName() const override { return "Animator"; }
  void Load(PrefabFields& fields) override;
  void OnEnable() override;
  void OnDisable() override;

  /// Sets / clears a trigger by name. Unknown names are logged as warnings and ignored.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;
  /// Jumps to the state `name` at `normalizedTime` (0 = start, 1 = end; looping clips wrap). The
  /// pose is written in this frame's animator step without advancing time, so the state shows
  /// exactly that moment. Only layer 0 exists; other layers and unknown states are logged.
  /// Called while the animator is not enabled, it is kept and applied once it becomes enabled.
  void Play(std::string_view name, int layer = 0, float normalizedTime = 0.0f);

  /// Playback speed multiplier (>= 0; default 1).
  float speed = 1.0f;

  /// Current state's name ("" when the controller has no states).
  std::string_view currentStateName() const;
  bool IsInState(std::string_view name) const;
  /// Seconds in the current state divided by its clip length (not wrapped); 0 without a clip.
  float normalizedTime() const;

  /// Installs a controller built in code (tests, tools); resets the state like enabling does.
  void SetController(std::shared_ptr<const AnimController> controller);
  const AnimController* controller() const { return controller_.get(); }

  /// The per-frame step for this animator (called by Animators).
  void Step(float dt);

 private:
  void Restart();
  void Jump(int state, float normalizedTime);
  void Bind();
  void Sample();

  std::shared_ptr<const AnimController> controller_;
  int state_ = -1;
  float time_ = 0.0f;
  std::uint64_t triggers_ = 0;
  bool holdTime_ = false;  // Play() this frame: pose without advancing
  // Play() while not enabled, applied by the next OnEnable (-1: none).
  int pendingState_ = -1;
  float pendingTime_ = 0.0f;
  bool bound_ = false;
  bool registered_ = false;
  std::vector<Weak<Node>> bindings_;
};

/// Advances every enabled animator of the current scene once per frame.
class Animators {
 public:
  static void StepFrame();
  static void Register(Animator& a);
  static void Unregister(Animator& a);
};

}  // namespace eng
