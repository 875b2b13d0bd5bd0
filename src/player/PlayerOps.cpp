#include "player/PlayerOps.hpp"

#include <string>
#include <utility>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "core/GamePorts.hpp"
#include "core/PlayerTip.hpp"
#include "core/Send.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"
#include "rewards/ADRewardMgr.hpp"
#include "services/AdManager.hpp"
#include "workers/WorkerMgr.hpp"

namespace cw::player {
namespace {

constexpr std::string_view kQueueAd = "Schedule";

Result Refused(const Reason& why) { return {Outcome::Refused, why}; }
Result NoTarget(const Reason& why) { return {Outcome::NoTarget, why}; }

// "covered by <path from the root>", written into the reason without building strings.
Reason CoveredBy(const eng::Node& cover) {
  Reason r("covered by ");
  auto append = [&r](const auto& self, const eng::Node& n) -> void {
    if (const eng::Node* p = n.parent()) {
      self(self, *p);
      r.Append("/");
    }
    r.Append(n.name());
  };
  append(append, cover);
  return r;
}

Result RequestQueueAd(std::function<void()> watched) {
  if (IOffers* offers = Ports().offers) {
    offers->OpenOffer(ADRewardType::Schedule, std::move(watched));
    return {Outcome::Offered, {}};
  }
  AdManager::Instance().ShowRewardAD(kQueueAd, std::move(watched));
  return {Outcome::AdRequested, {}};
}

/// Where the player is offered `type` outside the ads window, the ads window opens on it (the
/// reward panel's button, the build overlay's boost button).
bool OfferedOutsideTheWindow(ADRewardType type) {
  switch (type) {
    case ADRewardType::Manager:
    case ADRewardType::CarWorker:
    case ADRewardType::Resources: {
      const ADRewardInfo* info = ADRewardMgr::Instance().GetInfo(type);
      return info && info->state == ADRewardState::Show;
    }
    case ADRewardType::CompleteBuild: return FacilityMgr::Instance().IsBuilding();
    case ADRewardType::CompleteAirPart: return CarMgr::Instance().IsBuildingCar();
    case ADRewardType::Schedule:  // offered by the queue buttons, which give the build to queue
    case ADRewardType::Offline:   // offered only on return
    case ADRewardType::AirpartResources:  // never offered
      return false;
  }
  return false;
}

/// Presses a button of the offer on screen as a finger would: only a visible, interactable one.
Result PressOffer(IOffers& offers, IOffers::Button button, Outcome outcome) {
  if (!offers.PressOfferButton(button)) return Refused("the button is not shown");
  return {outcome, {}};
}

// The queue rules both windows share. `queued`, `full` and `underWay` are the owner's answers.
Result CheckQueue(bool underWay, bool queued, bool full) {
  if (!underWay) return Refused("nothing is being built: start it instead");
  if (queued) return Refused("already queued");
  if (full) {
    ShowPlayerTip("tip.queue_max");
    return Refused("Queue Max");
  }
  return {};
}

// What stood in the way of a record's start, as the refusal's reason says it.
std::string_view Cause(BuildRefusal refusal) {
  switch (refusal) {
    case BuildRefusal::None: return {};
    case BuildRefusal::UnderWay: return "it is already being built";
    case BuildRefusal::Finished: return "it is built";
    case BuildRefusal::MaxLevel: return "it is at its top level";
    case BuildRefusal::NeedsResearch: return "upgrades wait for the research units";
    case BuildRefusal::OthersBehind: return "the other facilities must catch up first";
    case BuildRefusal::NeedsPrevious: return "the one before it is not built yet";
    case BuildRefusal::NeedsFacilities: return "a facility making its material is not built";
    case BuildRefusal::OtherCollecting: return "another facility is collecting material";
  }
  return "unknown";
}

// A tap on a facility row ends the first-build guide, whatever the tap then does: the window's
// button, a script and a simulated player all come through here.
void EndGuide() {
  WorkerMgr& workers = WorkerMgr::Instance();
  if (workers.isOnGuide()) workers.SetIsOnGuide(false);
}

// The two kinds of build a row button starts or queues, as the queue operations need them.
struct FacilityKind {
  using Build = FacilityData;
  static constexpr std::string_view kNoTarget = "no facility ";
  static FacilityData* Find(int id) { return FacilityMgr::Instance().GetFacilityDataByID(id); }
  static BuildQueue<FacilityData>& Schedule() { return FacilityMgr::Instance().Schedule(); }
  /// While this holds the row button reserves instead of starting.
  static bool UnderWay() { return FacilityMgr::Instance().IsBuilding(); }
  /// Every press of a row button with a facility on it, whatever it then does.
  static void Pressed() { EndGuide(); }
  static void Started() {}
};

struct CarPartKind {
  using Build = CarPartData;
  static constexpr std::string_view kNoTarget = "no car part ";
  static CarPartData* Find(int id) {
    for (CarPartData* p : CarMgr::Instance().CarPartDataList())
      if (p->CarIndex() == id) return p;
    return nullptr;
  }
  static BuildQueue<CarPartData>& Schedule() { return CarMgr::Instance().Schedule(); }
  static bool UnderWay() { return CarMgr::Instance().IsBuildingCar(); }
  static void Pressed() {}
  /// A part started by the player moves the lift on.
  static void Started() { Send::SendMsg(SendType::FreshLiftStep); }
};

template <class Kind>
Result NoBuild(int id) {
  return NoTarget(std::string(Kind::kNoTarget) + std::to_string(id));
}

// Reserves build `id` behind the one under way, paid with the "Schedule" advertisement.
template <class Kind>
Result Queue(int id) {
  typename Kind::Build* build = Kind::Find(id);
  if (!build) return NoBuild<Kind>(id);
  Kind::Pressed();
  const BuildQueue<typename Kind::Build>& queue = Kind::Schedule();
  if (Result r = CheckQueue(Kind::UnderWay(), queue.Contains(build), queue.IsFull()); !r.ok()) return r;
  // Looked up again when the advertisement pays: a reset world has other records. The build
  // under way may have finished while the advertisement played; then nothing would ever start
  // the paid reservation, so it starts at once when it can.
  return RequestQueueAd([id] {
    typename Kind::Build* paid = Kind::Find(id);
    if (paid && Kind::Schedule().Reserve(*paid, Kind::UnderWay())) Kind::Started();
  });
}

}  // namespace

Result StartFacility(int buildIndex) {
  FacilityData* f = FacilityKind::Find(buildIndex);
  if (!f) return NoBuild<FacilityKind>(buildIndex);
  FacilityKind::Pressed();
  if (const BuildStart s = f->StartBuild(true); !s) return Refused(Reason::Of("the facility may not build now (", Cause(s.refusal), ")"));
  return {};
}

Result QueueFacility(int buildIndex) { return Queue<FacilityKind>(buildIndex); }

Result PressFacilityButton(int buildIndex) {
  return FacilityKind::UnderWay() ? QueueFacility(buildIndex) : StartFacility(buildIndex);
}

Result StartCarPart(int partId) {
  CarPartData* part = CarPartKind::Find(partId);
  if (!part) return NoBuild<CarPartKind>(partId);
  // The window starts a part only while none is being built (else it offers a reservation): a
  // start beside a building part would queue a third part, past the queue's rule.
  if (CarPartKind::UnderWay()) return Refused("a part is being built");
  if (const BuildStart s = part->StartBuild(true); !s) return Refused(Reason::Of("the part may not start now (", Cause(s.refusal), ")"));
  CarPartKind::Started();
  return {};
}

Result QueueCarPart(int partId) { return Queue<CarPartKind>(partId); }

Result PressCarPartButton(int partId) { return CarPartKind::UnderWay() ? QueueCarPart(partId) : StartCarPart(partId); }

Result LeaveShowcase() {
  CarMgr& cars = CarMgr::Instance();
  if (!cars.IsCarComplete()) return Refused("the car is not finished");
  Send::SendMsg(SendType::TryMoveCarToPark, {MsgArg::Int(cars.GetRealCarLevel())});
  return {};
}

Result WatchAd(std::string_view reward) {
  IOffers* offers = Ports().offers;
  if (!offers) return Refused("no reward is offered");
  const auto type = EnumFromName<ADRewardType>(reward, false);
  if (!type) return NoTarget("no reward " + std::string(reward));
  if (const auto shown = offers->OfferOnScreen()) {
    if (*shown != *type) return Refused(Reason::Of("the ads window shows ", EnumName(*shown)));
    return PressOffer(*offers, IOffers::Button::Watch, Outcome::AdRequested);
  }
  if (!OfferedOutsideTheWindow(*type)) return Refused(Reason::Of(reward, " is not offered"));
  offers->OpenOffer(*type, {});
  if (!offers->OfferOnScreen()) return Refused("the ads window cannot be opened");
  return PressOffer(*offers, IOffers::Button::Watch, Outcome::AdRequested);
}

Result CollectOffline(bool doubled) {
  IOffers* offers = Ports().offers;
  if (!offers) return Refused("no reward is offered");
  if (offers->OfferOnScreen() != ADRewardType::Offline) return Refused("no offline earnings are offered");
  return doubled ? PressOffer(*offers, IOffers::Button::Watch, Outcome::AdRequested)
                 : PressOffer(*offers, IOffers::Button::Collect, Outcome::Done);
}

Result TapSceneObject(std::string_view path) {
  eng::Node* node = eng::Scene::Current().FindByPath(path);
  if (!node) return NoTarget("no node " + std::string(path));
  if (!node->activeInHierarchy()) return Refused("hidden");
  const auto* box = node->GetComponent<eng::BoxCollider>();
  if (!box || !box->IsActiveAndEnabled()) return Refused("no collider");
  const eng::Camera* camera = eng::Camera::Main();
  if (!camera) return Refused("no main camera");
  const glm::vec3 p = camera->WorldToScreenPoint(node->TransformPoint(box->center));
  const glm::vec2 at(p.x, p.y);
  if (p.z <= 0.0f || at.x < 0 || at.y < 0 || at.x > static_cast<float>(eng::Screen::width) ||
      at.y > static_cast<float>(eng::Screen::height))
    return Refused("off screen");
  eng::UiSystem::Update(false);  // lay out what opened since the last frame
  if (eng::Graphic* cover = eng::UiSystem::Raycast(at)) return Refused(CoveredBy(cover->GetNode()));
  if (eng::SceneTaps::ColliderAt(at) != box) return Refused("behind another object");
  eng::SceneTaps::Install();
  eng::PointerRouter::Tap(at);
  return {};
}

Result PressControl(eng::Node& control) {
  eng::UiSystem::Update(false);  // lay out what opened since the last frame
  if (!control.activeInHierarchy()) return Refused("hidden");
  const auto* rect = control.GetComponent<eng::RectTransform>();
  if (!rect || !rect->laidOut()) return Refused("not on screen");
  // A finger taps what it sees: the middle of the part a scroll view leaves visible.
  glm::vec2 at = rect->ScreenCenter();
  if (rect->clipped()) {
    const auto [lo, hi] = rect->VisibleBounds();
    if (hi.x <= lo.x || hi.y <= lo.y) return Refused("scrolled out of view");
    at = (lo + hi) * 0.5f;
  }
  eng::Graphic* hit = eng::UiSystem::Raycast(at);
  if (!hit) return Refused("catches no press");
  if (!hit->GetNode().IsChildOf(control)) return Refused(CoveredBy(hit->GetNode()));
  const auto* button = control.GetComponent<eng::Button>();
  if (button && !button->interactable) return Refused("disabled");
  for (const eng::Node* n = &control; n; n = n->parent())
    if (const auto* group = n->GetComponent<eng::CanvasGroup>(); group && !group->interactable) return Refused("disabled");
  eng::PointerRouter::Dispatch({eng::PointerPhase::Press, at});
  eng::PointerRouter::Dispatch({eng::PointerPhase::Release, at});
  return {};
}

Result PressButton(std::string_view path) {
  eng::Node* node = eng::Scene::Current().FindByPath(path);
  if (!node) return NoTarget("no button " + std::string(path));
  if (!node->GetComponent<eng::Button>()) return NoTarget(std::string(path) + " is not a button");
  return PressControl(*node);
}

}  // namespace cw::player
