/*
 * Runs particle emitters on two separate clocks. StepClocks advances the play clock of each listed
 * effect and decides when a one-shot effect is over; Simulate keeps its own emission time and is
 * the only place that creates, moves and ages particles. Play resets both clocks and the random
 * sequence together, so a replay given the same steps draws the same numbers. Two per-scene lists,
 * of playing and of enabled effects, are kept up to date by Play, OnEnable, OnDisable and
 * StepClocks.
 */
#include "platform/fx/ParticleSystem.hpp"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

#include "platform/prefab/Prefab.hpp"
#include "platform/scene/Node.hpp"
#include "platform/time/Time.hpp"
#include "platform/tween/SceneServices.hpp"

namespace eng {
using nlohmann::json;

namespace {
// Raw, non-owning pointers, valid for one scene generation only. When the generation number
// changes, LiveParticles empties both lists without following a pointer, since the old entries may
// refer to destroyed components.
struct ClockList {
  std::uint64_t generation = 0;
  std::vector<ParticleSystem*> playing;
  std::vector<ParticleSystem*> enabled;
};
ClockList& LiveParticles() {
  static ClockList s;
  const std::uint64_t g = SceneServices::Generation();
  if (s.generation != g) {
    s.generation = g;
    s.playing.clear();
    s.playing.reserve(256);
    s.enabled.clear();
    s.enabled.reserve(256);
  }
  return s;
}

// Visits the node's own effects first, then its descendants', inactive nodes included; Play(false)
// does its own active check. `fn` is passed on as an lvalue because it is called many times.
template <class Fn>
void ForEachBelow(Node& node, Fn&& fn) {
  for (const auto& c : node.components())
    if (auto* ps = dynamic_cast<ParticleSystem*>(c.get())) fn(*ps);
  for (std::size_t i = 0; i < node.childCount(); ++i) ForEachBelow(*node.GetChild(i), fn);
}
}  // namespace

// Copies the settings only. Play state, particles and `listed_` start at their defaults: a copied
// `listed_` would claim a place in the playing list that the new object does not have, and Play
// would then never add it.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : ComponentOf<ParticleSystem, Behaviour>(other),
      duration(other.duration),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      rate(other.rate),
      bursts(other.bursts),
      lifetime(other.lifetime),
      speed(other.speed),
      size(other.size),
      endSize(other.endSize),
      color(other.color),
      endColor(other.endColor),
      gravity(other.gravity),
      maxParticles(other.maxParticles),
      shape(other.shape),
      shapeRadius(other.shapeRadius),
      shapeAngle(other.shapeAngle),
      seed(other.seed) {}

void ParticleSystem::Load(PrefabFields& fields) {
  duration = std::max(0.001f, fields.GetFloat("duration", duration));
  loop = fields.GetBool("loop", loop);
  playOnAwake = fields.GetBool("playOnAwake", playOnAwake);
  rate = std::max(0.0f, fields.GetFloat("rate", rate));
  lifetime = std::max(0.001f, fields.GetFloat("lifetime", lifetime));
  speed = fields.GetFloat("speed", speed);
  size = std::max(0.0f, fields.GetFloat("size", size));
  // When a prefab gives "size" but no "endSize", the size stays constant instead of shrinking or
  // growing towards the old end value. Colours follow the same rule below.
  endSize = std::max(0.0f, fields.GetFloat("endSize", fields.Has("size") && !fields.Has("endSize") ? size : endSize));
  color = fields.GetColor("color", color);
  endColor = fields.GetColor("endColor", fields.Has("color") && !fields.Has("endColor") ? color : endColor);
  gravity = fields.GetFloat("gravity", gravity);
  maxParticles = std::clamp(fields.GetInt("maxParticles", maxParticles), 1, 10000);
  shapeRadius = std::max(0.0f, fields.GetFloat("radius", shapeRadius));
  shapeAngle = std::clamp(fields.GetFloat("angle", shapeAngle), 0.0f, 90.0f);
  seed = static_cast<std::uint32_t>(std::max(0, fields.GetInt("seed", static_cast<int>(seed))));
  const std::string s = fields.GetString("shape", "cone");
  if (s == "point") shape = ParticleShape::Point;
  else if (s == "sphere") shape = ParticleShape::Sphere;
  else if (s == "cone") shape = ParticleShape::Cone;
  else fields.Report("\"shape\" must be \"point\", \"sphere\" or \"cone\"");
  if (const json* b = fields.Raw("bursts")) {
    bool ok = b->is_array();
    if (ok)
      for (const json& e : *b) {
        if (!e.is_array() || e.size() != 2 || !e[0].is_number() || !e[1].is_number_integer()) {
          // A malformed entry is skipped and the good ones are kept; [[0, 10], ["x", 3]] stores
          // the first burst and leads to a single report.
          ok = false;
          continue;
        }
        bursts.push_back(Burst{std::max(0.0f, e[0].get<float>()), std::max(0, e[1].get<int>())});
      }
    if (!ok) fields.Report("\"bursts\" must be an array of [time, count]");
  }
}

void ParticleSystem::OnEnable() {
  auto& e = LiveParticles().enabled;
  if (std::find(e.begin(), e.end(), this) == e.end()) e.push_back(this);
  if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  // An inactive effect neither plays nor keeps particles, so re-activation starts clean.
  playing_ = false;
  particles_.clear();
  auto& e = LiveParticles().enabled;
  e.erase(std::remove(e.begin(), e.end(), this), e.end());
  // Clearing `listed_` along with the entry lets the next Play register the effect again.
  if (listed_) {
    auto& l = LiveParticles().playing;
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    listed_ = false;
  }
}

void ParticleSystem::Play(bool withChildren) {
  if (withChildren) {
    ForEachBelow(GetNode(), [](ParticleSystem& ps) { ps.Play(false); });
    return;
  }
  if (!IsActiveAndEnabled()) return;
  playing_ = true;
  clock_ = 0.0f;
  simTime_ = 0.0f;
  emitCarry_ = 0.0f;
  // Shifting and setting the low bit gives each seed its own odd, non-zero state: seed 1 starts at
  // 3. Particles left from an earlier play are not removed here.
  rng_ = (static_cast<std::uint64_t>(seed) << 1) | 1u;
  if (!listed_) {
    LiveParticles().playing.push_back(this);
    listed_ = true;
  }
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  if (withChildren) {
    ForEachBelow(GetNode(), [clear](ParticleSystem& ps) { ps.Stop(false, clear); });
    return;
  }
  // The effect stays in the playing list until the next StepClocks drops it. A Play before then
  // finds `listed_` still set and adds no second entry.
  playing_ = false;
  if (clear) particles_.clear();
}

void ParticleSystem::Clear(bool withChildren) {
  if (withChildren) {
    ForEachBelow(GetNode(), [](ParticleSystem& ps) { ps.particles_.clear(); });
    return;
  }
  particles_.clear();
}

bool ParticleSystem::IsPlaying(bool withChildren) const {
  if (!withChildren) return playing_;
  bool any = false;
  ForEachBelow(GetNode(), [&any](ParticleSystem& ps) { any = any || ps.playing_; });
  return any;
}

bool ParticleSystem::IsEmitting() const { return playing_ && (loop || clock_ < duration); }

void ParticleSystem::AdvanceClock(float dt) {
  if (!playing_) return;
  clock_ += dt;
  // With duration 1 and lifetime 0.5 the effect ends at 1.5 seconds, when a particle born at the
  // last moment would die. A looping effect ends only through Stop or OnDisable.
  if (!loop && clock_ >= duration + lifetime) playing_ = false;
}

std::span<ParticleSystem* const> ParticleSystem::Enabled() { return LiveParticles().enabled; }

void ParticleSystem::StepClocks() {
  auto& l = LiveParticles().playing;
  const float dt = Time::deltaTime;
  // Compacts the list in place: `w` is the next slot to keep and never passes `i`, so order is
  // preserved and nothing is allocated.
  std::size_t w = 0;
  for (std::size_t i = 0; i < l.size(); ++i) {
    ParticleSystem* ps = l[i];
    ps->AdvanceClock(dt);
    // Finished effects leave the list; those still holding particles stay for the renderer's sake
    // only through Simulate, which needs no clock.
    if (ps->playing_) l[w++] = ps;
    else ps->listed_ = false;
  }
  l.resize(w);
}

float ParticleSystem::NextRandom() {
  // splitmix64: tiny, fast and the same on every platform.
  std::uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The top 24 bits fit a float's precision exactly, so the result cannot round up to 1.
  return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::Emit(float age) {
  // A long step can owe particles that would already be dead. Those, and the ones over the limit,
  // return before any random number is drawn.
  if (age >= lifetime || particles_.size() >= static_cast<std::size_t>(maxParticles)) return;
  const glm::mat4& m = GetNode().LocalToWorld();
  {
    glm::vec3 localPos(0.0f);
    glm::vec3 localDir(0.0f, 1.0f, 0.0f);
    const float a = NextRandom() * glm::two_pi<float>();
    switch (shape) {
      case ParticleShape::Point:
      case ParticleShape::Sphere: {
        // A uniform height and a uniform angle give directions spread evenly over the sphere,
        // without crowding at the poles.
        const float z = NextRandom() * 2.0f - 1.0f;
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        localDir = glm::vec3(r * std::cos(a), z, r * std::sin(a));
        if (shape == ParticleShape::Sphere) localPos = localDir * (shapeRadius * std::cbrt(NextRandom()));
        break;
      }
      case ParticleShape::Cone: {
        // The square root spreads points evenly over the disc: a draw of 0.25 lands at half the
        // radius, which encloses a quarter of the area.
        const float d = shapeRadius * std::sqrt(NextRandom());
        localPos = glm::vec3(d * std::cos(a), 0.0f, d * std::sin(a));
        // Tilt grows from straight up at the centre to the full angle at the rim. With no radius
        // there is no distance to use, so it is drawn at random.
        const float tilt = glm::radians(shapeAngle) * (shapeRadius > 0.0f ? d / shapeRadius : NextRandom());
        localDir = glm::vec3(std::sin(tilt) * std::cos(a), std::cos(tilt), std::sin(tilt) * std::sin(a));
        break;
      }
    }
    Particle p;
    p.position = glm::vec3(m * glm::vec4(localPos, 1.0f));
    const glm::vec3 worldDir = glm::vec3(m * glm::vec4(localDir, 0.0f));
    const float len = glm::length(worldDir);
    // Normalising after the transform keeps node scale out of the speed; a scale that flattens the
    // direction to zero gives a particle at rest.
    p.velocity = len > 0.0f ? worldDir / len * speed : glm::vec3(0.0f);
    p.lifetime = lifetime;
    // Born `age` seconds before the end of the step that emits it.
    p.age = age;
    // Velocity before position, as in Simulate, so the catch-up is one ordinary step of length
    // `age`.
    p.velocity.y -= gravity * age;
    p.position += p.velocity * age;
    const float t = age / lifetime;
    p.size = size + (endSize - size) * t;
    p.color = glm::mix(color, endColor, t);
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt < 0.0f) return;
  // Only simulated effects keep particles: a headless run never pays for their storage.
  if (particles_.capacity() < static_cast<std::size_t>(maxParticles)) particles_.reserve(static_cast<std::size_t>(maxParticles));
  // Age and move; the dead are swapped out (order is irrelevant to drawing additive effects).
  for (std::size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The particle moved in from the back has not been aged yet, so `i` stays put and the loop
      // handles it next.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity.y -= gravity * dt;
    p.position += p.velocity * dt;
    const float t = p.age / p.lifetime;
    p.size = size + (endSize - size) * t;
    p.color = glm::mix(color, endColor, t);
    ++i;
  }
  // Placed after the ageing loop so that particles of a stopped or finished effect still live out
  // their time.
  if (!playing_) return;
  // Emission over (simTime_, simTime_ + dt], limited to the emission window of a one-shot effect.
  const float start = simTime_;
  float end = simTime_ + dt;
  // With duration 1, a step of 0.1 from 0.95 emits only up to 1.0, while ages are still measured
  // from the step's end at 1.05. Once past the duration, `end` is not above `start` and nothing is
  // emitted.
  if (!loop) end = std::min(end, duration);
  if (end > start) {
    emitCarry_ += rate * (end - start);
    // At rate 10 and steps of 0.016, each step adds 0.16; the seventh reaches 1.12, emits one
    // particle and carries 0.12 on.
    const int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    const float stepEnd = simTime_ + dt;
    for (const Burst& b : bursts) {
      if (loop) {
        // Burst times b.time + k * duration inside [start, end).
        const float first = std::max(0.0f, std::ceil((start - b.time) / duration));
        // With duration 2, a burst at 0.5 and a step from 2.4 to 2.6, `first` is ceil(0.95) = 1,
        // so it fires at 2.5 with age 0.1. Leaving `end` out means a burst on a step boundary
        // fires once, in the later step.
        for (float k = first; b.time + k * duration < end; k += 1.0f)
          for (int i = 0; i < b.count; ++i) Emit(stepEnd - (b.time + k * duration));
      } else if (b.time >= start && b.time < end) {
        for (int i = 0; i < b.count; ++i) Emit(stepEnd - b.time);
      }
    }
    // Rate emissions are spread evenly over the emitting part of the step.
    for (int i = 0; i < n; ++i) Emit(stepEnd - (start + (end - start) * (static_cast<float>(i) + 0.5f) / static_cast<float>(n)));
  }
  // Advances by the full step even when the emission window was cut short, which keeps later steps
  // outside it.
  simTime_ += dt;
}

}  // namespace eng
