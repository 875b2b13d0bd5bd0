#include "sim/PlayerOps.hpp"

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "player/PlayerOps.hpp"

namespace cw {

bool PlayerOps::HasFacilityToStart() const {
  // The button's mark also lights for a facility whose construction timer runs, which no tap can
  // start: that is no decision, so the mark must be backed by a facility at rest.
  if (!FacilityMgr::Instance().HasCanBuild()) return false;
  for (const FacilityData* f : FacilityMgr::Instance().FacilityDataList())
    if ((f->State() == BuildingState::Lock || f->State() == BuildingState::BuildOver) && f->IsCanBuild()) return true;
  return false;
}

bool PlayerOps::HasCarPartToStart() const {
  // Likewise the car button's mark can stay lit by a finished part; only a part not begun starts.
  if (!CarMgr::Instance().HasCanBuild()) return false;
  for (CarPartData* p : CarMgr::Instance().CarPartDataList())
    if (p->State() == BuildingState::Lock && p->IsCanBuild()) return true;
  return false;
}

bool PlayerOps::IsCarOnShow() const { return CarMgr::Instance().IsCarComplete(); }

const std::vector<FacilityData*>& PlayerOps::Facilities() const { return FacilityMgr::Instance().FacilityDataList(); }

const std::vector<CarPartData*>& PlayerOps::CarParts() const { return CarMgr::Instance().CarPartDataList(); }

bool PlayerOps::StartFacility(FacilityData& facility) {
  const bool ok = player::StartFacility(facility.BuildIndex()).ok();
  taps_ += ok ? 1 : 0;
  return ok;
}

bool PlayerOps::StartCarPart(CarPartData& part) {
  const bool ok = player::StartCarPart(part.CarIndex()).ok();
  taps_ += ok ? 1 : 0;
  return ok;
}

bool PlayerOps::LeaveShowcase() {
  if (!player::LeaveShowcase().ok()) return false;
  ++taps_;
  return true;
}

}  // namespace cw
