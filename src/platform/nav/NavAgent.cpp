/*
 * Moves a scene node with a crowd agent and helps it past others that block its way. Enabling puts
 * the agent on Navigation's list and, once there is a mesh, into the crowd; crowdIndex_ is its
 * slot there, or -1. Speed, priority and destination are stored and passed on while the agent has
 * a slot; otherwise they wait for JoinCrowd. After a crowd step Navigation calls WriteNode and
 * then TrackProgress, in that order, because the second reads the position the first wrote.
 */
#include "platform/nav/NavAgent.hpp"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.hpp"
#include "platform/nav/NavBackend.hpp"
#include "platform/nav/Navigation.hpp"
#include "platform/prefab/Prefab.hpp"
#include "platform/scene/Node.hpp"

namespace eng {
namespace {
constexpr int kPriorityBands = navlib::kAvoidanceProfiles;
// Below this horizontal speed (units per second) the agent keeps its facing.
constexpr float kFacingMinSpeed = 0.05f;
// Where the crowd looks for the mesh point nearest a destination: half sizes, units.
constexpr glm::vec3 kDestinationExtents{2.0f, 4.0f, 2.0f};
// While passing through, the agent looks for neighbours and walls within this range only
// (units): with nobody in range its avoidance, separation and overlap correction do nothing, and
// the mesh alone keeps it on the ground.
constexpr float kPassThroughQueryRange = 1e-3f;
}  // namespace

// Copies the settings but not the destination, registration or crowd slot. With a copied
// crowdIndex_ two agents would steer and remove the same slot; the copy gets its own when it is
// enabled.
NavAgent::NavAgent(const NavAgent& other)
    : ComponentOf<NavAgent, Behaviour>(other),
      radius(other.radius),
      height(other.height),
      acceleration(other.acceleration),
      angularSpeed(other.angularSpeed),
      speed_(other.speed_),
      priority_(other.priority_),
      stopped_(other.stopped_) {}

void NavAgent::Load(PrefabFields& fields) {
  speed_ = std::max(0.0f, fields.GetFloat("speed", speed_));
  acceleration = std::max(0.01f, fields.GetFloat("acceleration", acceleration));
  angularSpeed = fields.GetFloat("angularSpeed", angularSpeed);
  radius = std::max(0.01f, fields.GetFloat("radius", radius));
  height = std::max(0.01f, fields.GetFloat("height", height));
  priority_ = std::clamp(fields.GetInt("avoidancePriority", priority_), 0, 99);
}

void NavAgent::OnEnable() {
  // Registering comes first: if JoinCrowd finds no mesh or a full crowd, StepFrame tries again for
  // the agents on the list.
  Navigation::Register(*this);
  registered_ = true;
  JoinCrowd();
}

void NavAgent::OnDisable() {
  LeaveCrowd();
  if (registered_) Navigation::Unregister(*this);
  registered_ = false;
}

namespace {
navlib::AgentParams ParamsOf(const NavAgent& a, float speed, int priority) {
  navlib::AgentParams p;
  p.radius = a.radius;
  p.height = a.height;
  p.maxAcceleration = a.acceleration;
  p.maxSpeed = speed;
  p.collisionQueryRange = a.passingThrough() ? kPassThroughQueryRange : a.radius * 8.0f;
  p.pathOptimizationRange = a.radius * 30.0f;
  // Integer division makes the bands: priority 12 gives 96 / 100 = 0, 13 gives 1, 50 gives 4 and
  // 99 gives 7, the last profile.
  p.avoidanceType = priority * kPriorityBands / 100;
  p.separationWeight = 0.5f + 3.0f * static_cast<float>(priority) / 99.0f;
  return p;
}
}  // namespace

void NavAgent::JoinCrowd() {
  // The order of the two tests matters. IsBuilt() completes a spread build still under way, and
  // that joins the registered agents, this one included; testing crowdIndex_ first would then add
  // it twice.
  if (!Navigation::IsBuilt() || crowdIndex_ >= 0) return;
  const int index = navlib::AddAgent(GetNode().position(), ParamsOf(*this, speed_, priority_));
  if (index < 0) return;  // the crowd is full; Navigation retries every frame
  crowdIndex_ = index;
  moving_ = false;
  passThrough_ = false;  // joined with the full steering
  passThroughLeft_ = 0.0f;
  ResetProgress();
  if (hasDestination_ && !stopped_) RequestTarget();
}

void NavAgent::LeaveCrowd() {
  if (crowdIndex_ < 0) return;
  // The slot number means nothing once its crowd is gone, so without a mesh it is just forgotten.
  if (Navigation::IsBuilt()) navlib::RemoveAgent(crowdIndex_);
  crowdIndex_ = -1;
}

void NavAgent::PushParameters() {
  if (crowdIndex_ < 0) return;
  navlib::UpdateAgent(crowdIndex_, ParamsOf(*this, speed_, priority_));
}

void NavAgent::RequestTarget() {
  if (crowdIndex_ < 0) return;
  moving_ = navlib::RequestMove(crowdIndex_, destination_);
  int area = 0;
  // Finds the point RequestMove snapped to. TrackProgress measures against it because destination_
  // itself may lie off the mesh, where the agent can't arrive.
  if (moving_) navlib::NearestPoint(destination_, kDestinationExtents, NavAreas::kAllAreas, moveTarget_, area);
  ResetProgress();
}

bool NavAgent::SetDestination(const glm::vec3& target) {
  destination_ = target;
  hasDestination_ = true;
  // Nothing is looked up yet, so true here does not say that a mesh point lies near.
  if (crowdIndex_ < 0 || stopped_) return true;
  RequestTarget();
  return moving_;
}

void NavAgent::SetStopped(bool stopped) {
  if (stopped == stopped_) return;
  stopped_ = stopped;
  if (crowdIndex_ < 0) return;
  if (stopped) {
    navlib::ResetMove(crowdIndex_);
    moving_ = false;
    SetPassThrough(false);
  } else if (hasDestination_) {
    RequestTarget();
  }
}

void NavAgent::SetSpeed(float speed) {
  speed_ = std::max(0.0f, speed);
  PushParameters();
}

void NavAgent::SetAvoidancePriority(int priority) {
  priority_ = std::clamp(priority, 0, 99);
  PushParameters();
}

bool NavAgent::Warp(const glm::vec3& position) {
  // The node moves first because JoinCrowd reads its position. Leaving and joining again is how
  // the crowd agent is moved; JoinCrowd also requests the kept destination again.
  GetNode().SetPosition(position);
  if (crowdIndex_ < 0) return true;
  LeaveCrowd();
  JoinCrowd();
  if (crowdIndex_ < 0) return false;
  const navlib::AgentState ag = navlib::Agent(crowdIndex_);
  if (!ag.valid) return false;
  GetNode().SetPosition(ag.position);
  return true;
}

glm::vec3 NavAgent::velocity() const {
  if (crowdIndex_ < 0) return glm::vec3(0.0f);
  return navlib::Agent(crowdIndex_).velocity;
}

float NavAgent::remainingDistance() const {
  return hasDestination_ ? glm::distance(GetNode().position(), destination_) : 0.0f;
}

void NavAgent::WriteNode(float dt) {
  if (crowdIndex_ < 0) return;
  const navlib::AgentState ag = navlib::Agent(crowdIndex_);
  if (!ag.valid) return;
  Node& node = GetNode();
  node.SetPosition(ag.position);
  const float vx = ag.velocity.x;
  const float vz = ag.velocity.z;
  if (vx * vx + vz * vz < kFacingMinSpeed * kFacingMinSpeed) return;
  const float want = std::atan2(vx, vz);
  const glm::vec3 f = node.forward();
  float yaw = want;
  if (angularSpeed > 0.0f && (f.x * f.x + f.z * f.z) > 1e-8f) {
    const float have = std::atan2(f.x, f.z);
    // Wraps the turn to half a circle either way, so the node takes the short side: from 170 to
    // -170 degrees, -340 becomes 20. At 720 degrees per second a 1/60 second frame then allows 12
    // of them.
    float delta = std::remainder(want - have, 2.0f * 3.14159265358979f);
    const float maxStep = glm::radians(angularSpeed) * dt;
    delta = std::clamp(delta, -maxStep, maxStep);
    yaw = have + delta;
  }
  node.SetRotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
}

void NavAgent::ResetProgress() {
  progressAnchor_ = GetNode().position();
  blockedSeconds_ = 0.0f;
}

void NavAgent::SetPassThrough(bool on) {
  passThroughLeft_ = on ? kPassThroughSeconds : 0.0f;
  if (crowdIndex_ < 0 || on == passThrough_) return;
  // Must be set before PushParameters, since ParamsOf picks the query range from passingThrough().
  passThrough_ = on;
  PushParameters();
}

void NavAgent::TrackProgress(float dt) {
  if (crowdIndex_ < 0) return;
  if (passThrough_) {
    passThroughLeft_ -= dt;
    if (passThroughLeft_ <= 0.0f) {
      SetPassThrough(false);
      ResetProgress();
    }
    return;
  }
  // The node holds the crowd's position of this frame (WriteNode ran first).
  const glm::vec3 here = GetNode().position();
  const float tx = moveTarget_.x - here.x;
  const float tz = moveTarget_.z - here.z;
  if (!moving_ || tx * tx + tz * tz <= kArrivedDistance * kArrivedDistance) {
    ResetProgress();
    return;
  }
  // With the defaults this is min(0.4, 0.875) = 0.4; at speed 1 it is 0.25, so slow agents aren't
  // taken for blocked. At speed 0 it is 0, which the test below counts as progress, so a passing
  // through never starts.
  const float needed = std::min(radius, 0.25f * speed_ * kBlockedSeconds);
  const float mx = here.x - progressAnchor_.x;
  const float mz = here.z - progressAnchor_.z;
  // Compares with the window's start, not the last frame, so jostling on the spot does not count
  // as progress.
  if (mx * mx + mz * mz >= needed * needed) {
    ResetProgress();
    return;
  }
  blockedSeconds_ += dt;
  if (blockedSeconds_ >= kBlockedSeconds) SetPassThrough(true);
}

}  // namespace eng
