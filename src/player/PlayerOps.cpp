#include "player/PlayerOps.hpp"

#include <algorithm>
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

CarPartData* FindPart(int partId) {
  for (CarPartData* p : CarMgr::Instance().CarPartDataList())
    if (p->CarIndex() == partId) return p;
  return nullptr;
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

}  // namespace

Result StartFacility(int buildIndex) {
  FacilityData* f = FacilityMgr::Instance().GetFacilityDataByID(buildIndex);
  if (!f) return NoTarget("no facility " + std::to_string(buildIndex));
  if (!f->StartBuild(true)) return Refused("the facility may not build now");
  return {};
}

Result QueueFacility(int buildIndex) {
  FacilityMgr& mgr = FacilityMgr::Instance();
  FacilityData* f = mgr.GetFacilityDataByID(buildIndex);
  if (!f) return NoTarget("no facility " + std::to_string(buildIndex));
  const auto& queue = mgr.ScheduleList();
  const bool queued = std::find(queue.begin(), queue.end(), f) != queue.end();
  if (Result r = CheckQueue(mgr.IsBuilding(), queued, mgr.IsScheduleMax()); !r.ok()) return r;
  // Looked up again when the advertisement pays: a reset world has other records. The build
  // under way may have finished while the advertisement played; then nothing would ever start
  // the paid reservation, so it starts at once when it can.
  return RequestQueueAd([buildIndex] {
    FacilityMgr& m = FacilityMgr::Instance();
    FacilityData* fac = m.GetFacilityDataByID(buildIndex);
    if (!fac) return;
    if (m.IsBuilding() || !fac->StartBuild(true)) m.AddSchedule(fac);
  });
}

Result PressFacilityButton(int buildIndex) {
  return FacilityMgr::Instance().IsBuilding() ? QueueFacility(buildIndex) : StartFacility(buildIndex);
}

Result StartCarPart(int partId) {
  CarPartData* part = FindPart(partId);
  if (!part) return NoTarget("no car part " + std::to_string(partId));
  // The window starts a part only while none is being built (else it offers a reservation): a
  // start beside a building part would queue a third part, past the queue's rule.
  if (CarMgr::Instance().IsBuildingCar()) return Refused("a part is being built");
  if (!part->StartBuild(true)) return Refused("the part may not start now");
  Send::SendMsg(SendType::FreshLiftStep);
  return {};
}

Result QueueCarPart(int partId) {
  CarMgr& cars = CarMgr::Instance();
  CarPartData* part = FindPart(partId);
  if (!part) return NoTarget("no car part " + std::to_string(partId));
  const auto& queue = cars.ScheduleList();
  const bool queued = std::find(queue.begin(), queue.end(), part) != queue.end();
  if (Result r = CheckQueue(cars.IsBuildingCar(), queued, cars.IsScheduleMax()); !r.ok()) return r;
  return RequestQueueAd([partId] {
    CarMgr& c = CarMgr::Instance();
    CarPartData* p = FindPart(partId);
    if (!p) return;
    if (c.IsBuildingCar() || !p->StartBuild(true)) c.AddSchedule(p);
    else Send::SendMsg(SendType::FreshLiftStep);
  });
}

Result PressCarPartButton(int partId) {
  return CarMgr::Instance().IsBuildingCar() ? QueueCarPart(partId) : StartCarPart(partId);
}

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
