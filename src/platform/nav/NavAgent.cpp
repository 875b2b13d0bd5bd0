#include "platform/nav/NavAgent.hpp"

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>

#include "platform/log/Log.hpp"
#include "platform/nav/Navigation.hpp"
#include "platform/prefab/Prefab.hpp"
#include "platform/scene/Node.hpp"

namespace eng {
namespace {
constexpr int kPriorityBands = DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS;
constexpr float kDestinationExtents[3] = {2.0f, 4.0f, 2.0f};
// Below this horizontal speed (units per second) the agent keeps its facing.
constexpr float kFacingMinSpeed = 0.05f;
constexpr unsigned char kSteeringFlags =
    DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
// While passing through: no avoidance or separation, and a neighbour range so small that the
// crowd's overlap correction finds nobody to push this agent away from.
constexpr unsigned char kPassThroughFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO;
constexpr float kPassThroughQueryRange = 1e-3f;
float QueryRange(float radius) { return radius * 8.0f; }
}  // namespace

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
  Navigation::Register(*this);
  registered_ = true;
  JoinCrowd();
}

void NavAgent::OnDisable() {
  LeaveCrowd();
  if (registered_) Navigation::Unregister(*this);
  registered_ = false;
}

void NavAgent::JoinCrowd() {
  dtCrowd* crowd = Navigation::Crowd();
  if (!crowd || crowdIndex_ >= 0) return;
  dtCrowdAgentParams p{};
  p.radius = radius;
  p.height = height;
  p.maxAcceleration = acceleration;
  p.maxSpeed = speed_;
  p.collisionQueryRange = QueryRange(radius);
  p.pathOptimizationRange = radius * 30.0f;
  p.updateFlags = kSteeringFlags;
  p.obstacleAvoidanceType = static_cast<unsigned char>(priority_ * kPriorityBands / 100);
  p.separationWeight = 0.5f + 3.0f * static_cast<float>(priority_) / 99.0f;
  p.queryFilterType = 0;
  p.userData = this;
  const glm::vec3 pos = GetNode().position();
  const int index = crowd->addAgent(&pos.x, &p);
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
  if (dtCrowd* crowd = Navigation::Crowd()) crowd->removeAgent(crowdIndex_);
  crowdIndex_ = -1;
}

void NavAgent::PushParameters() {
  dtCrowd* crowd = Navigation::Crowd();
  if (!crowd || crowdIndex_ < 0) return;
  dtCrowdAgentParams p = crowd->getAgent(crowdIndex_)->params;
  p.maxSpeed = speed_;
  p.obstacleAvoidanceType = static_cast<unsigned char>(priority_ * kPriorityBands / 100);
  p.separationWeight = 0.5f + 3.0f * static_cast<float>(priority_) / 99.0f;
  crowd->updateAgentParameters(crowdIndex_, &p);
}

void NavAgent::RequestTarget() {
  dtCrowd* crowd = Navigation::Crowd();
  dtNavMeshQuery* query = Navigation::Query();
  if (!crowd || !query || crowdIndex_ < 0) return;
  dtPolyRef ref = 0;
  float nearest[3];
  query->findNearestPoly(&destination_.x, kDestinationExtents, crowd->getFilter(0), &ref, nearest);
  if (ref == 0) {
    crowd->resetMoveTarget(crowdIndex_);
    moving_ = false;
    return;
  }
  moving_ = crowd->requestMoveTarget(crowdIndex_, ref, nearest);
  moveTarget_ = glm::vec3(nearest[0], nearest[1], nearest[2]);
  ResetProgress();
}

bool NavAgent::SetDestination(const glm::vec3& target) {
  destination_ = target;
  hasDestination_ = true;
  if (crowdIndex_ < 0 || stopped_) return true;
  dtNavMeshQuery* query = Navigation::Query();
  dtCrowd* crowd = Navigation::Crowd();
  dtPolyRef ref = 0;
  float nearest[3];
  query->findNearestPoly(&destination_.x, kDestinationExtents, crowd->getFilter(0), &ref, nearest);
  if (ref == 0) {
    crowd->resetMoveTarget(crowdIndex_);
    moving_ = false;
    return false;
  }
  moving_ = crowd->requestMoveTarget(crowdIndex_, ref, nearest);
  moveTarget_ = glm::vec3(nearest[0], nearest[1], nearest[2]);
  ResetProgress();
  return moving_;
}

void NavAgent::SetStopped(bool stopped) {
  if (stopped == stopped_) return;
  stopped_ = stopped;
  if (crowdIndex_ < 0) return;
  if (stopped) {
    Navigation::Crowd()->resetMoveTarget(crowdIndex_);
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
  GetNode().SetPosition(position);
  if (crowdIndex_ < 0) return true;
  LeaveCrowd();
  JoinCrowd();
  if (crowdIndex_ < 0) return false;
  const dtCrowdAgent* ag = Navigation::Crowd()->getAgent(crowdIndex_);
  if (ag->state == DT_CROWDAGENT_STATE_INVALID) return false;
  GetNode().SetPosition(glm::vec3(ag->npos[0], ag->npos[1], ag->npos[2]));
  return true;
}

glm::vec3 NavAgent::velocity() const {
  if (crowdIndex_ < 0) return glm::vec3(0.0f);
  const dtCrowdAgent* ag = Navigation::Crowd()->getAgent(crowdIndex_);
  return glm::vec3(ag->vel[0], ag->vel[1], ag->vel[2]);
}

float NavAgent::remainingDistance() const {
  return hasDestination_ ? glm::distance(GetNode().position(), destination_) : 0.0f;
}

void NavAgent::WriteNode(float dt) {
  if (crowdIndex_ < 0) return;
  const dtCrowdAgent* ag = Navigation::Crowd()->getAgent(crowdIndex_);
  if (!ag->active || ag->state == DT_CROWDAGENT_STATE_INVALID) return;
  Node& node = GetNode();
  node.SetPosition(glm::vec3(ag->npos[0], ag->npos[1], ag->npos[2]));
  const float vx = ag->vel[0];
  const float vz = ag->vel[2];
  if (vx * vx + vz * vz < kFacingMinSpeed * kFacingMinSpeed) return;
  const float want = std::atan2(vx, vz);
  const glm::vec3 f = node.forward();
  float yaw = want;
  if (angularSpeed > 0.0f && (f.x * f.x + f.z * f.z) > 1e-8f) {
    const float have = std::atan2(f.x, f.z);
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
  dtCrowd* crowd = Navigation::Crowd();
  passThroughLeft_ = on ? kPassThroughSeconds : 0.0f;
  if (!crowd || crowdIndex_ < 0 || on == passThrough_) return;
  passThrough_ = on;
  dtCrowdAgentParams p = crowd->getAgent(crowdIndex_)->params;
  p.updateFlags = on ? kPassThroughFlags : kSteeringFlags;
  p.collisionQueryRange = on ? kPassThroughQueryRange : QueryRange(radius);
  crowd->updateAgentParameters(crowdIndex_, &p);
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
  const float needed = std::min(radius, 0.25f * speed_ * kBlockedSeconds);
  const float mx = here.x - progressAnchor_.x;
  const float mz = here.z - progressAnchor_.z;
  if (mx * mx + mz * mz >= needed * needed) {
    ResetProgress();
    return;
  }
  blockedSeconds_ += dt;
  if (blockedSeconds_ >= kBlockedSeconds) SetPassThrough(true);
}

}  // namespace eng
