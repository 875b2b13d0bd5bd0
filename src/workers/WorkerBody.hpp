#pragma once
// A worker's body in the scene: the character node with its navigation agent, animator, spawn
// effect and carried packages, and the units it flies into builds or receives from devices. It
// does what its agent (WorkerAgent) decides and decides nothing itself.
//
// A body made from no node (its template failed to load) is bodiless: it stands wherever it was
// last sent (a walk arrives at once), shows nothing, and lands every flight at once, reporting
// the missing flight once per material, so its agent delivers every unit all the same.
#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tween/Tween.hpp"
#include "refdata/EnumCurrencyType.hpp"
#include "workers/WorkerState.hpp"

namespace eng {
class Node;
class Image;
struct Sprite;
class Animator;
class NavAgent;
class ParticleSystem;
}  // namespace eng

namespace cw {

class FacilityData;
class ClickProxy;

class WorkerBody {
 public:
  /// Node paths of the character template.
  static constexpr const char* kAnimatorPath = "Root";
  static constexpr const char* kProductPath = "Root/Builder/Production";
  static constexpr const char* kShowEffectPath = "ShowEffect";
  /// The bubble over the head showing the carried material's icon (optional), and its image.
  static constexpr const char* kCargoPath = "Cargo";
  static constexpr const char* kCargoIconPath = "Cargo/Icon";
  /// Object pool group of the character templates.
  static constexpr const char* kPoolGroup = "Worker";

  /// `node`: the character from the pool, or null (bodiless). `markPath`: the child shown while
  /// a reward character is offered ("" for none); `playMarkEffects`: its particle effects play
  /// each time it shows.
  explicit WorkerBody(eng::Node* node, std::string_view markPath = {}, bool playMarkEffects = false);
  ~WorkerBody();
  WorkerBody(const WorkerBody&) = delete;
  WorkerBody& operator=(const WorkerBody&) = delete;

  /// Stands at `pos` facing `angles` (Euler degrees), the navigation agent moved there. A walk
  /// under way is not stopped (StopWalking does that).
  void Place(const glm::vec3& pos, const glm::vec3& angles);
  /// Moves the node to `pos` and nothing else (the navigation agent follows at the next Place).
  void SetPosition(const glm::vec3& pos);
  void SetActive(bool active);
  bool IsActive() const;
  /// World position (bodiless: where it was last placed or sent).
  glm::vec3 Position() const;
  bool HasNode() const { return node_ != nullptr; }
  /// The character node (null when bodiless) and its offer mark (null when it has none).
  eng::Node* Node() const { return node_; }
  eng::Node* Mark() const { return mark_; }
  eng::NavAgent* Agent() const { return agent_; }
  /// Unit `index` of the package group for `type`, or null.
  eng::Node* Package(EnumCurrencyType type, int index) const;

  /// Sets off for `target` on the navigation mesh; StopWalking ends it where it stands.
  void WalkTo(const glm::vec3& target);
  void StopWalking();
  /// Walking speed (units per second) and animation playback speed (1 = normal).
  void SetSpeed(float unitsPerSecond, float animationSpeed);
  /// Slows the walk so that it can stop within `distanceLeft` units at the navigation agent's
  /// acceleration: at top speed the crowd's own slow-down near the goal starts too late, and a
  /// fast walker overshoots and circles its goal. The next WalkTo walks at full speed again.
  void BrakeFor(float distanceLeft);
  void SetAvoidancePriority(int priority);

  /// Turns to `angles` (local Euler degrees) over `seconds`.
  void TurnTo(const glm::vec3& angles, float seconds);
  /// Turns to face the view of facility `buildIndex` over `seconds` (nothing when it has none).
  void FaceFacility(int buildIndex, float seconds);
  void StopTurning();

  /// Switches the animator from trigger `from` to trigger `to`.
  void PlayAnimation(WorkerAnimState from, WorkerAnimState to);
  void PlaySpawnEffect();

  /// Shows `count` units of `type` in the hands (the group only while `hasTask`); hides the rest.
  /// The cargo bubble follows: the icon of the material in the hands, hidden when they are empty.
  void ShowPackages(EnumCurrencyType type, int count, bool hasTask);
  /// The material whose units are in the hands as drawn (None when they are empty or bodiless),
  /// and the one the cargo bubble shows (None while it is hidden or the body has none).
  EnumCurrencyType PackagesShown() const;
  EnumCurrencyType CargoShown() const;
  /// The carried-package anchor, where units flown to the worker land; null when bodiless.
  eng::Node* ProductAnchor() const { return productTR_; }

  /// Flies `count` (1 or 2) units of `material` from the hands into facility `f`'s view (the
  /// research units' view for a resource point); `landed` runs when the unit that carries the
  /// count lands, before the receive effect. At once when there is nothing to fly.
  void FlyIntoFacility(const FacilityData& f, EnumCurrencyType material, int count, std::function<void()> landed);
  /// The same into the car's delivery point; the showcase plays its receive effect on landing.
  void FlyIntoCar(EnumCurrencyType material, int count, std::function<void()> landed);
  /// A device's product flies from facility `buildIndex` into the hands; `landed` runs on landing
  /// (at once when it cannot fly).
  void ReceiveProduct(int buildIndex, EnumCurrencyType material, std::function<void()> landed);

  /// The reward characters' offer mark (speech bubble, light).
  void ShowMark(bool show);
  /// Puts the model back at the character's origin (after the hire animation moved it).
  void ResetModelOffset();
  /// `onTap` runs when the player taps the character, or its mark when the mark has a collider
  /// (bodiless: never).
  void SetTap(std::function<void()> onTap);

 private:
  /// Flies one package; false when it could not take off (`action` then untouched).
  bool Fly(eng::Node* originGO, eng::Node* targetTR, bool straight, std::function<void()>& action);
  void FlyPair(eng::Node* target, EnumCurrencyType material, int count, bool straight, std::function<void()> second,
               std::function<void()> landed);
  void ReportFlightless(EnumCurrencyType material, bool noPackage);
  /// Shows the cargo bubble for what the hands hold now (after packages appear or take off).
  void RefreshCargo();
  /// Keeps `landed` as the delivery in flight (landing one still in flight first, so it is never lost).
  void HoldDelivery(std::function<void()> landed);
  /// Runs the delivery in flight once, if any.
  void LandHeldDelivery();

  eng::Node* node_ = nullptr;
  eng::Node* productTR_ = nullptr;
  eng::Node* mark_ = nullptr;
  eng::Node* model_ = nullptr;
  eng::NavAgent* agent_ = nullptr;
  eng::Animator* anim_ = nullptr;
  eng::ParticleSystem* spawnFx_ = nullptr;
  ClickProxy* tap_ = nullptr;
  std::map<std::string, eng::Node*, std::less<>> packages_;
  struct CargoIcon {
    eng::Node* group = nullptr;
    EnumCurrencyType material = EnumCurrencyType::None;
    const eng::Sprite* sprite = nullptr;
  };
  // One per package group, its sprite looked up once: a change of cargo allocates nothing.
  std::vector<CargoIcon> cargoIcons_;
  eng::Node* cargo_ = nullptr;
  eng::Image* cargoImage_ = nullptr;
  EnumCurrencyType cargoShown_ = EnumCurrencyType::None;
  std::vector<eng::ParticleSystem*> markEffects_;
  eng::Tween turn_;
  glm::vec3 standIn_{0.0f};  // bodiless position
  float topSpeed_ = 0.0f;
  bool standInActive_ = true;
  bool playMarkEffects_ = false;
  std::uint32_t flightlessReported_ = 0;  // one bit per material
  // The delivery in flight: the flights capture only pointers, so they fit std::function's small
  // buffer and a delivery allocates nothing. One worker flies one delivery at a time.
  std::function<void()> deliveryLanded_;
};

}  // namespace cw
