#include "sim/PlayerOps.hpp"

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "core/Send.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"

namespace cw {

bool PlayerOps::HasFacilityToStart() const {
  // The button's mark also lights for a facility whose construction timer runs, which no tap can
  // start: that is no decision, so the mark must be backed by a facility at rest.
  if (!FacilityMgr::Instance().HasCanBuild()) return false;
  for (const FacilityData* f : FacilityMgr::Instance().FacilityDataList())
    if ((f->State() == BuildingState::Lock || f->State() == BuildingState::BuildOver) && f->IsCanBuild()) return true;
  return false;
}

bool PlayerOps::HasCarPartToStart() const { return CarMgr::Instance().HasCanBuild(); }

bool PlayerOps::IsCarOnShow() const {
  const auto& parts = CarMgr::Instance().CarPartDataList();
  if (parts.empty()) return false;
  for (const CarPartData* part : parts)
    if (part->State() != BuildingState::BuildOver) return false;
  return true;
}

const std::vector<FacilityData*>& PlayerOps::Facilities() const { return FacilityMgr::Instance().FacilityDataList(); }

const std::vector<CarPartData*>& PlayerOps::CarParts() const { return CarMgr::Instance().CarPartDataList(); }

bool PlayerOps::StartFacility(FacilityData& facility) {
  const bool ok = facility.StartBuild(true);
  taps_ += ok ? 1 : 0;
  return ok;
}

bool PlayerOps::StartCarPart(CarPartData& part) {
  const bool ok = part.StartBuild(true);
  taps_ += ok ? 1 : 0;
  return ok;
}

bool PlayerOps::LeaveShowcase() {
  if (!IsCarOnShow()) return false;
  Send::SendMsg(SendType::TryMoveCarToPark, {MsgArg::Int(CarMgr::Instance().GetRealCarLevel())});
  ++taps_;
  return true;
}

}  // namespace cw
