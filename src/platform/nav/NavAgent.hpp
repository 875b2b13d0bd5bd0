#pragma once
// An agent that walks the navigation mesh: the crowd moves it, and it writes its position and
// facing into its node every frame.
#include <glm/glm.hpp>

#include "platform/scene/Component.hpp"

namespace eng {

/// A crowd agent on its node. Enabled (and active in the hierarchy) it belongs to the crowd and
/// owns its node's world position and yaw; disabled it leaves the crowd and the node stays exactly
/// where it is. On becoming enabled it joins the crowd at its node's position (snapped to the mesh).
///
/// Avoidance priority: 0..99, lower values win. Detour's crowd has no priority of its own, so the
/// value is mapped onto two crowd parameters (see docs/engine-nav.md):
/// - the avoidance profile (8 bands of 12.5 priorities): more important agents weigh keeping their
///   own desired velocity more, weigh expected collisions less and look less far ahead, so they
///   hold their line and the others swerve;
/// - the separation weight: 0.5 for priority 0 rising to 3.5 for 99, so the less important agent
///   of a close pair steps aside more.
/// The crowd's final overlap resolution is symmetric; priority decides who yields while steering.
///
/// Blocked walks: steering alone can leave two agents holding each other off for good (head-on
/// where only one fits, or one standing on the other's destination). An agent that is more than
/// kArrivedDistance from its destination and has moved less than its progress distance (a quarter
/// of what its top speed covers in kBlockedSeconds, at most its radius) over kBlockedSeconds
/// passes through for kPassThroughSeconds: it ignores the other agents (no avoidance, separation
/// or overlap correction of its own) while they still avoid it, and walks its path, keeping to
/// the mesh. It then reaches its destination as if alone.
class NavAgent : public ComponentOf<NavAgent, Behaviour> {
 public:
  NavAgent() = default;
  NavAgent(const NavAgent& other);
  std::string_view TypeName() const override { return "NavAgent"; }
  void Load(PrefabFields& fields) override;
  void OnEnable() override;
  void OnDisable() override;

  /// Walks to the mesh point nearest `target`. Returns false when no mesh point lies near it (the
  /// agent then stops). On a disabled agent the destination is kept and used once it is enabled.
  bool SetDestination(const glm::vec3& target);
  const glm::vec3& destination() const { return destination_; }
  bool hasDestination() const { return hasDestination_; }
  /// Stopped agents keep their destination but brake to a halt; clearing the flag resumes the walk.
  void SetStopped(bool stopped);
  bool isStopped() const { return stopped_; }
  /// Top speed in units per second (>= 0).
  void SetSpeed(float speed);
  float speed() const { return speed_; }
  /// Avoidance priority 0..99 (clamped); lower values win.
  void SetAvoidancePriority(int priority);
  int avoidancePriority() const { return priority_; }
  /// Moves the agent and its node to `position` at once (snapped to the mesh if it is in the crowd),
  /// keeping its destination. Returns false when it is in the crowd and no mesh lies near.
  bool Warp(const glm::vec3& position);
  /// Current velocity (units per second); zero when not in the crowd.
  glm::vec3 velocity() const;
  /// Straight distance to the destination; 0 without one.
  float remainingDistance() const;
  /// True while the agent walks in the crowd.
  bool inCrowd() const { return crowdIndex_ >= 0; }

  /// Horizontal distance to the destination within which an agent counts as there, units.
  static constexpr float kArrivedDistance = 0.05f;
  /// Time without progress after which an agent is blocked, seconds (> 0).
  static constexpr float kBlockedSeconds = 1.0f;
  /// How long a blocked agent ignores the other agents, seconds (> 0).
  static constexpr float kPassThroughSeconds = 1.0f;
  /// True while the agent passes through the others after being blocked.
  bool passingThrough() const { return passThrough_; }

  /// Settings read from the prefab; changes after enabling take effect through the setters above.
  float radius = 0.4f;          ///< units (> 0)
  float height = 2.0f;          ///< units (> 0)
  float acceleration = 8.0f;    ///< units per second squared (> 0)
  float angularSpeed = 720.0f;  ///< degrees per second the node turns to face its travel; <= 0 snaps

  // Engine internals (Navigation).
  void JoinCrowd();
  void LeaveCrowd();
  void WriteNode(float dt);
  /// After the crowd step: notices a blocked walk and starts or ends passing through.
  void TrackProgress(float dt);

 private:
  void PushParameters();
  void RequestTarget();
  void ResetProgress();
  void SetPassThrough(bool on);

  float speed_ = 3.5f;
  int priority_ = 50;
  bool stopped_ = false;
  bool hasDestination_ = false;
  glm::vec3 destination_{0.0f};
  int crowdIndex_ = -1;
  bool registered_ = false;
  // The crowd walks to moveTarget_ (the mesh point nearest the destination) while moving_.
  bool moving_ = false;
  glm::vec3 moveTarget_{0.0f};
  // Blocked-walk tracking: where the current progress window started and how long it has run.
  glm::vec3 progressAnchor_{0.0f};
  float blockedSeconds_ = 0.0f;
  float passThroughLeft_ = 0.0f;
  bool passThrough_ = false;
};

}  // namespace eng
