/*
 * Drives one worker character's scene objects on behalf of its agent: walking, turning, animation,
 * carried packages, the cargo bubble, and the flights that take units out of the hands or bring
 * them in. The constructor looks up the child nodes once and the methods test those pointers
 * before use, so a body without a node answers from standIn_ and standInActive_ instead.
 * ShowPackages sets which units are visible, and the bubble and PackagesShown read that state back
 * from the nodes. A delivery passes through HoldDelivery, FlyPair and LandHeldDelivery in that
 * order, so its callback is stored before a flight can end.
 */
#include "workers/WorkerBody.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "core/LocalAssetMgr.hpp"
#include "core/Send.hpp"
#include "economy/FacilityData.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/fx/ParticleSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/NavAgent.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/scene/Node.hpp"
#include "platform/ui/Graphic.hpp"
#include "refdata/RefFacilityData.hpp"
#include "views/car/CarViewMgr.hpp"
#include "views/common/ProductFlight.hpp"
#include "views/common/Proxies.hpp"
#include "views/common/ViewNodes.hpp"
#include "views/facility/FacilityView.hpp"
#include "views/facility/FacilityViewMgr.hpp"

namespace cw {
namespace {

constexpr float kToTargetSeconds = 0.5f;
constexpr float kToWorkerSeconds = 0.25f;

// Picks the view the units fly to. The result may be null, which FlyIntoFacility turns into an
// immediate landing.
FacilityView* ReceivingView(const FacilityData& f) {
  // Material for a resource point's build goes into the research units, wherever it is built.
  FacilityViewMgr& views = FacilityViewMgr::Instance();
  const bool point = f.Type() == FacilityType::GlassPoint || f.Type() == FacilityType::MetalPoint;
  return point ? views.GetResearchUnitView() : views.GetFacilityViewFormID(f.BuildIndex());
}

}  // namespace

WorkerBody::WorkerBody(eng::Node* node, std::string_view markPath, bool playMarkEffects)
    : node_(node), playMarkEffects_(playMarkEffects) {
  // Returning here leaves the pointers null, which is the bodiless state the other methods test
  // for.
  if (!node_) return;
  eng::Node* root = FindViewNode(node_, kAnimatorPath);
  anim_ = root ? root->GetComponent<eng::Animator>() : nullptr;
  model_ = root;
  agent_ = node_->GetComponent<eng::NavAgent>();
  if (!agent_) ReportMissingComponent(node_, "", "NavAgent");
  if (eng::Node* fx = node_->Find(kShowEffectPath)) spawnFx_ = fx->GetComponent<eng::ParticleSystem>();
  productTR_ = FindViewNode(node_, kProductPath);
  if (productTR_)
    for (std::size_t i = 0; i < productTR_->childCount(); ++i) {
      // The group's node name has to equal the material's enum name, because ShowPackages and
      // Package look groups up by EnumName. Groups start hidden, so the hands are empty until
      // ShowPackages runs.
      eng::Node* group = productTR_->GetChild(i);
      group->SetActive(false);
      // For two groups of the same name emplace keeps the first, and the second just stays hidden.
      packages_.emplace(group->name(), group);
    }
  // The bubble is optional: a character without one still shows its packages.
  cargo_ = node_->Find(kCargoPath);
  if (eng::Node* icon = node_->Find(kCargoIconPath)) cargoImage_ = icon->GetComponent<eng::Image>();
  // Icons are collected only when both the bubble and its image exist, so a non-empty cargoIcons_
  // implies a non-null cargoImage_. RefreshCargo relies on that when it sets the sprite.
  if (cargo_ && cargoImage_)
    for (const auto& [name, group] : packages_) {
      const std::optional<EnumCurrencyType> material = EnumFromName<EnumCurrencyType>(name, false);
      if (material) cargoIcons_.push_back({group, *material, LocalAssetMgr::Instance().Load_UISprite("UI", name)});
    }
  SetNodeActive(cargo_, false);
  if (!markPath.empty()) mark_ = FindViewNode(node_, markPath);
}

WorkerBody::~WorkerBody() = default;

void WorkerBody::Place(const glm::vec3& pos, const glm::vec3& angles) {
  standIn_ = pos;
  if (!node_) return;
  node_->SetPosition(pos);
  node_->SetLocalEulerAngles(angles);
  // The agent keeps its own place on the mesh, so moving the node alone would leave the two apart.
  if (agent_) agent_->Warp(pos);
}

void WorkerBody::SetPosition(const glm::vec3& pos) {
  standIn_ = pos;
  if (node_) node_->SetPosition(pos);
}

void WorkerBody::SetActive(bool active) {
  standInActive_ = active;
  SetNodeActive(node_, active);
}

bool WorkerBody::IsActive() const { return node_ ? node_->activeSelf() : standInActive_; }

glm::vec3 WorkerBody::Position() const { return node_ ? node_->position() : standIn_; }

void WorkerBody::WalkTo(const glm::vec3& target) {
  // Storing the target now is what makes a bodiless walk arrive at once: Position() returns
  // standIn_ when there is no node.
  standIn_ = target;
  if (!agent_) return;
  // BrakeFor may have left the agent slower than topSpeed_, so full speed is restored before the
  // new walk.
  if (agent_->speed() != topSpeed_) agent_->SetSpeed(topSpeed_);
  // StopWalking leaves the agent stopped and disabled; both are undone before the destination is
  // set.
  agent_->SetEnabled(true);
  agent_->SetStopped(false);
  agent_->SetDestination(target);
}

void WorkerBody::StopWalking() {
  if (agent_ && agent_->enabled()) {
    agent_->SetStopped(true);
    agent_->SetEnabled(false);
  }
}

void WorkerBody::SetSpeed(float unitsPerSecond, float animationSpeed) {
  // Kept apart from the agent's own speed, which BrakeFor lowers. WalkTo restores this value and
  // BrakeFor uses it as the ceiling.
  topSpeed_ = unitsPerSecond;
  if (agent_) agent_->SetSpeed(unitsPerSecond);
  if (anim_) anim_->speed = animationSpeed;
}

void WorkerBody::BrakeFor(float distanceLeft) {
  if (!agent_) return;
  // v² = 2·a·d, with a fifth of the acceleration kept in hand for the crowd's steering.
  constexpr float kBrakeShare = 0.8f;
  // With acceleration 8 and 5 units left this gives sqrt(2 · 0.8 · 8 · 5) = sqrt(64) = 8 units per
  // second; a topSpeed_ of 6 would then win in the min below. A negative distance counts as 0,
  // which keeps the root real and yields speed 0.
  const float canStopFrom = std::sqrt(2.0f * kBrakeShare * agent_->acceleration * std::max(0.0f, distanceLeft));
  const float speed = std::min(topSpeed_, canStopFrom);
  if (speed != agent_->speed()) agent_->SetSpeed(speed);
}

void WorkerBody::SetAvoidancePriority(int priority) {
  if (agent_) agent_->SetAvoidancePriority(priority);
}

void WorkerBody::TurnTo(const glm::vec3& angles, float seconds) {
  // The tween is kept in turn_ so that StopTurning can end it early.
  if (node_) turn_ = eng::Tweens::LocalRotation(*node_, angles, seconds);
}

void WorkerBody::FaceFacility(int buildIndex, float seconds) {
  FacilityView* v = FacilityViewMgr::Instance().GetFacilityViewFormID(buildIndex);
  if (v && v->Trans && node_) turn_ = eng::Tweens::LookAt(*node_, v->Trans->position(), seconds, true);
}

void WorkerBody::StopTurning() { turn_.Kill(); }

void WorkerBody::PlayAnimation(WorkerAnimState from, WorkerAnimState to) {
  if (!anim_) return;
  // Clearing comes first so that an old trigger not yet consumed cannot fire after the new one.
  // When `from` equals `to`, the set still wins.
  anim_->ResetTrigger(EnumName(from));
  anim_->SetTrigger(EnumName(to));
}

void WorkerBody::PlaySpawnEffect() {
  if (spawnFx_) spawnFx_->Play(true);
}

void WorkerBody::ShowPackages(EnumCurrencyType type, int count, bool hasTask) {
  const std::string_view name = EnumName(type);
  for (auto& [groupName, group] : packages_) {
    if (groupName != name) {
      group->SetActive(false);
      continue;
    }
    group->SetActive(hasTask);
    // Child i is active while i < count: a count of 1 shows child 0 alone, and a count of 0 can
    // leave the group switched on with nothing visible in it. That is why readers of the hands
    // check the children as well as the group.
    for (std::size_t i = 0; i < group->childCount(); ++i) group->GetChild(i)->SetActive(static_cast<int>(i) < count);
  }
  RefreshCargo();
}

namespace {
// Tells a group that holds a visible unit from one that is merely switched on. It looks at the
// children's own flags, so callers test the group's flag separately.
bool AnyChildActive(const eng::Node& group) {
  for (std::size_t i = 0; i < group.childCount(); ++i)
    if (group.GetChild(i)->activeSelf()) return true;
  return false;
}
}  // namespace

// Reads the nodes and not a stored count, so a unit hidden by Fly drops out at once.
EnumCurrencyType WorkerBody::PackagesShown() const {
  for (const auto& [name, group] : packages_)
    if (group->activeSelf() && AnyChildActive(*group))
      return EnumFromName<EnumCurrencyType>(name, false).value_or(EnumCurrencyType::None);
  return EnumCurrencyType::None;
}

EnumCurrencyType WorkerBody::CargoShown() const {
  // cargoShown_ keeps the last material after the bubble hides, so it counts only while the bubble
  // is active.
  return cargo_ && cargo_->activeSelf() ? cargoShown_ : EnumCurrencyType::None;
}

void WorkerBody::RefreshCargo() {
  if (!cargo_) return;
  const CargoIcon* shown = nullptr;
  for (const CargoIcon& c : cargoIcons_)
    if (c.group->activeSelf() && AnyChildActive(*c.group)) shown = &c;
  // The sprite is swapped only when the material changes. cargoShown_ outlives hiding, so carrying
  // the same material again reuses the sprite already set.
  if (shown && shown->material != cargoShown_) {
    cargoImage_->SetSprite(shown->sprite);
    cargoShown_ = shown->material;
  }
  SetNodeActive(cargo_, shown != nullptr);
}

eng::Node* WorkerBody::Package(EnumCurrencyType type, int index) const {
  auto it = packages_.find(EnumName(type));
  if (it == packages_.end() || index < 0) return nullptr;
  return it->second->GetChild(static_cast<std::size_t>(index));
}

// Takes `action` by reference so that the caller still has it to run when the take-off fails.
// Without `straight` the waypoints lie 5 and then 1 unit above the target: for a target at y = 2
// they are at y = 7 and y = 3.
bool WorkerBody::Fly(eng::Node* originGO, eng::Node* targetTR, bool straight, std::function<void()>& action) {
  const glm::vec3 to = targetTR->position();
  // The pose is read before the package is hidden below. The hiding happens before the take-off,
  // so the hands lose the unit even if the flight then fails.
  FlightSpec spec{originGO->name(), originGO->position(), originGO->lossyScale(), eng::EulerDegreesFromQuat(originGO->rotation()),
                  kToTargetSeconds};
  originGO->SetActive(false);
  // A failed take-off leaves `action` untouched (it is only moved from once the flight starts).
  return straight ? FlyProduct(spec, {to}, std::move(action))
                  : FlyProduct(spec, {to + glm::vec3(0, 5, 0), to + glm::vec3(0, 1, 0)}, std::move(action));
}

// A count of 2 or more launches two packages, anything less only package 0. Whatever stops a
// flight (no package, no target, a failed take-off), its action runs on the spot, so `landed` may
// run before this returns.
void WorkerBody::FlyPair(eng::Node* target, EnumCurrencyType material, int count, bool straight, std::function<void()> second,
                         std::function<void()> landed) {
  // Package 1 flies first with its own effect; package 0 carries the count.
  const auto fly = [&](int index, std::function<void()> action) {
    eng::Node* origin = Package(material, index);
    // The null tests come first because Fly dereferences both nodes.
    if (!origin || !target || !Fly(origin, target, straight, action)) {
      ReportFlightless(material, !origin);
      if (action) action();
    }
  };
  if (count >= 2) fly(1, std::move(second));
  fly(0, std::move(landed));
  // The units left the hands: so does the bubble (the landing may already have shown new ones).
  RefreshCargo();
}

void WorkerBody::FlyIntoFacility(const FacilityData& f, EnumCurrencyType material, int count, std::function<void()> landed) {
  FacilityView* view = ReceivingView(f);
  eng::Node* target = view ? view->Trans : nullptr;
  // Must precede FlyPair: without a view the landing runs inside that call and has to find the
  // delivery already held.
  HoldDelivery(std::move(landed));
  // Only package 0's action lands the delivery; package 1's just plays the effect, so two units
  // still make one landing.
  FlyPair(target, material, count, false, [view] { if (view) view->PlayGetFX(); }, [this, view] {
    LandHeldDelivery();
    if (view) view->PlayGetFX();
  });
}

void WorkerBody::FlyIntoCar(EnumCurrencyType material, int count, std::function<void()> landed) {
  const auto fx = [] { Send::SendMsg(SendType::PlayZadaziGetFX); };
  HoldDelivery(std::move(landed));
  // Paint flies straight to the car; other materials take the arc.
  FlyPair(CarViewMgr::Instance().GetStepTF(), material, count, material == EnumCurrencyType::Paint, fx, [this] {
    LandHeldDelivery();
    Send::SendMsg(SendType::PlayZadaziGetFX);
  });
}

void WorkerBody::HoldDelivery(std::function<void()> landed) {
  if (deliveryLanded_) {
    eng::log::Warning("worker: a delivery was still in flight; it lands now");
    LandHeldDelivery();
  }
  deliveryLanded_ = std::move(landed);
}

void WorkerBody::LandHeldDelivery() {
  // Moved out first: the landing may start the next delivery, which holds a new one.
  std::function<void()> landed = std::move(deliveryLanded_);
  // A moved-from std::function is in an unspecified state, so it is emptied explicitly. A second
  // landing then finds nothing to run.
  deliveryLanded_ = nullptr;
  if (landed) landed();
}

// `landed` must hold a callable: it is invoked without a test when the flight cannot start.
void WorkerBody::ReceiveProduct(int buildIndex, EnumCurrencyType material, std::function<void()> landed) {
  FacilityView* view = FacilityViewMgr::Instance().GetFacilityViewFormID(buildIndex);
  eng::Node* start = view ? view->GetFlyToWorkerTR() : nullptr;
  if (!start || !productTR_) {
    landed();
    return;
  }
  const glm::vec3 to = productTR_->position();
  eng::Node* package = Package(material, 0);
  // Package 0 lends its scale so that the flying unit matches the one in the hands; without a
  // package the scale is 1.
  FlightSpec spec{EnumName(material), start->position(), package ? package->lossyScale() : glm::vec3(1.0f), glm::vec3(0.0f),
                  kToWorkerSeconds};
  if (!FlyProduct(spec, {to + glm::vec3(0, 2.5f, 0), to + glm::vec3(0, 1.0f, 0)}, std::move(landed))) landed();
}

void WorkerBody::ReportFlightless(EnumCurrencyType material, bool noPackage) {
  // Once per body and material: the asset does not come back by itself.
  const auto bit = 1u << static_cast<unsigned>(material);
  if (flightlessReported_ & bit) return;
  flightlessReported_ |= bit;
  if (noPackage) eng::log::Error("Fly To originGO is null!");
  eng::log::Warning(std::string("worker: ") + std::string(EnumName(material)) + " handed over without its flight");
}

void WorkerBody::ShowMark(bool show) {
  SetNodeActive(mark_, show);
  // Hiding ends here; the effects are collected and played only on showing.
  if (!show || !mark_ || !playMarkEffects_) return;
  markEffects_.clear();  // kept storage: a second offer finds it sized
  mark_->GetComponentsInChildren(markEffects_);
  for (eng::ParticleSystem* fx : markEffects_) fx->Play();
}

void WorkerBody::ResetModelOffset() {
  // Only the model child moves; node_ stays where it is, so Position() does not change.
  if (model_) model_->SetLocalPosition(glm::vec3(0.0f));
}

void WorkerBody::SetTap(std::function<void()> onTap) {
  if (!node_) return;
  // A mark with a collider of its own (the extra worker's bubble) is tapped as the body is, and
  // only while it shows: an inactive node's collider is never hit.
  if (mark_ && mark_->GetComponent<eng::BoxCollider>()) mark_->GetOrAddComponent<ClickProxy>().ClickEvent = onTap;
  // The mark, if tappable, took a copy above, so the original may be moved only now.
  // GetOrAddComponent lets a repeated call replace the handler instead of adding a second proxy.
  tap_ = &node_->GetOrAddComponent<ClickProxy>();
  tap_->ClickEvent = std::move(onTap);
}

}  // namespace cw
