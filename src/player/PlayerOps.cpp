#include "player/PlayerOps.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "core/PlayerTip.hpp"
#include "core/Send.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "services/AdManager.hpp"

namespace cw::player {
namespace {

constexpr std::string_view kQueueAd = "Schedule";

Result Refused(std::string why) { return {Outcome::Refused, std::move(why)}; }
Result NoTarget(std::string why) { return {Outcome::NoTarget, std::move(why)}; }

CarPartData* FindPart(int partId) {
  for (CarPartData* p : CarMgr::Instance().CarPartDataList())
    if (p->CarIndex() == partId) return p;
  return nullptr;
}

QueueAdOpener& QueueAd() {
  static QueueAdOpener opener;
  return opener;
}

Result RequestQueueAd(std::function<void()> watched) {
  if (QueueAd()) {
    QueueAd()(std::move(watched));
    return {Outcome::Offered, {}};
  }
  AdManager::Instance().ShowRewardAD(kQueueAd, std::move(watched));
  return {Outcome::AdRequested, {}};
}

RewardOperations& Rewards() {
  static RewardOperations operations;
  return operations;
}

// The queue rules both windows share. `queued`, `full` and `underWay` are the owner's answers.
Result CheckQueue(bool underWay, bool queued, bool full) {
  if (!underWay) return Refused("nothing is being built: start it instead");
  if (queued) return Refused("already queued");
  if (full) {
    ShowPlayerTip("Queue Max");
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

void SetQueueAdOpener(QueueAdOpener opener) { QueueAd() = std::move(opener); }

Result PressFacilityButton(int buildIndex) {
  return FacilityMgr::Instance().IsBuilding() ? QueueFacility(buildIndex) : StartFacility(buildIndex);
}

Result StartCarPart(int partId) {
  CarPartData* part = FindPart(partId);
  if (!part) return NoTarget("no car part " + std::to_string(partId));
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
  if (!Rewards().watchAd) return Refused("no reward is offered");
  return Rewards().watchAd(reward);
}

Result CollectOffline(bool doubled) {
  if (!Rewards().collectOffline) return Refused("no reward is offered");
  return Rewards().collectOffline(doubled);
}

void SetRewardOperations(const RewardOperations& operations) { Rewards() = operations; }

}  // namespace cw::player
