#pragma once
// Particle effects: an emitter's settings from the prefab JSON, its play state (always real, also
// headless), and a CPU simulation that the renderer runs only for effects it draws.
#include <glm/glm.hpp>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/scene/Component.hpp"

namespace eng {

/// One live particle, in world space.
struct Particle {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};  ///< units per second
  float size = 1.0f;         ///< current diameter in units
  glm::vec4 color{1.0f};     ///< current linear RGBA
  float age = 0.0f;          ///< seconds since birth
  float lifetime = 1.0f;     ///< seconds it lives
};

/// Emission shapes. Directions are in the node's space.
enum class ParticleShape : std::uint8_t {
  Point,   ///< from the node's origin, in random directions
  Sphere,  ///< from inside a sphere of `shapeRadius`, outwards
  Cone,    ///< from a disc of `shapeRadius`, along +Y within `shapeAngle` degrees
};

/// A particle emitter on a node.
///
/// Play state: Play() starts the effect's clock at 0. Emission runs for `duration` seconds (for
/// ever when `loop`); IsPlaying() stays true until emission has ended and the longest-lived
/// particle could have died (duration + lifetime), then turns false by itself. The clock advances
/// every frame with the scene (FramePhase::AfterUpdate), whether or not anything draws the effect.
///
/// Particles: Simulate(dt) ages, moves and emits particles; the renderer calls it once per frame
/// for effects it draws, then reads particles(). Nothing else simulates, so a headless run keeps
/// no particles. Storage for `maxParticles` is reserved on the first Simulate (so a headless run
/// allocates none); simulation then never allocates.
class ParticleSystem : public ComponentOf<ParticleSystem, Behaviour> {
 public:
  ParticleSystem() = default;
  ParticleSystem(const ParticleSystem& other);
  std::string_view TypeName() const override { return "ParticleSystem"; }
  void Load(PrefabFields& fields) override;
  void OnEnable() override;
  void OnDisable() override;

  // --- settings (seconds, units, linear colours) -------------------------------------------
  float duration = 1.0f;        ///< emission length per cycle (> 0)
  bool loop = false;            ///< emit for ever, repeating bursts every `duration`
  bool playOnAwake = true;      ///< play when the node becomes active
  float rate = 10.0f;           ///< particles per second while emitting (>= 0)
  struct Burst {
    float time = 0.0f;  ///< seconds into each cycle
    int count = 0;      ///< particles emitted at once
  };
  std::vector<Burst> bursts;
  float lifetime = 1.0f;        ///< seconds a particle lives (> 0)
  float speed = 1.0f;           ///< initial speed in units per second
  float size = 0.2f;            ///< initial diameter in units (>= 0)
  float endSize = 0.2f;         ///< diameter at death; linear in between
  glm::vec4 color{1.0f};        ///< colour at birth
  glm::vec4 endColor{1.0f};     ///< colour at death; linear in between
  float gravity = 0.0f;         ///< units per second squared, downwards (world -Y)
  int maxParticles = 100;       ///< live particles at most (1..10000); extra emissions are dropped
  ParticleShape shape = ParticleShape::Cone;
  float shapeRadius = 0.0f;     ///< units
  float shapeAngle = 25.0f;     ///< cone half-angle in degrees (0..90)
  std::uint32_t seed = 1;       ///< the emitter's own random sequence; replays are identical

  // --- play state -------------------------------------------------------------------------
  /// Starts (or restarts) the effect; with `withChildren` also every ParticleSystem below it.
  /// Ignored on an effect that is not active and enabled.
  void Play(bool withChildren = true);
  /// Stops emitting; live particles finish their lives (or vanish with `clear`). IsPlaying()
  /// turns false at once.
  void Stop(bool withChildren = true, bool clear = false);
  /// Removes every live particle.
  void Clear(bool withChildren = true);
  /// True from Play until Stop or the natural end (see the class comment). With `withChildren`,
  /// true when this effect or any effect below it plays.
  bool IsPlaying(bool withChildren = false) const;
  /// True while the effect still emits (playing and inside its emission time).
  bool IsEmitting() const;
  /// Seconds since Play (0 when not playing).
  float time() const { return playing_ ? clock_ : 0.0f; }

  // --- simulation (renderer) ----------------------------------------------------------------
  void Simulate(float dt);
  std::span<const Particle> particles() const { return particles_; }

  /// Advances the play clocks of every playing effect; called by the engine (SceneServices).
  static void StepClocks();
  /// Every effect that is enabled and active in the scene, in the order they became so. The
  /// renderer simulates and draws these; the list is valid until the next enable or disable.
  static std::span<ParticleSystem* const> Enabled();

 private:
  void AdvanceClock(float dt);
  void Emit(float age);  // one particle, already `age` seconds old
  float NextRandom();  // uniform [0, 1)

  bool playing_ = false;
  float clock_ = 0.0f;
  float simTime_ = 0.0f;     // emission time already simulated, in the current play
  float emitCarry_ = 0.0f;   // fraction of a particle owed by `rate`
  std::uint64_t rng_ = 1;
  bool listed_ = false;
  std::vector<Particle> particles_;
};

}  // namespace eng
