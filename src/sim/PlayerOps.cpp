#include "sim/PlayerOps.hpp"

#include <iterator>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "platform/ui/Button.hpp"
#include "player/PlayerOps.hpp"
#include "rewards/ADRewardInfo.hpp"
#include "services/AdManager.hpp"
#include "rewards/ADRewardMgr.hpp"
#include "ui/AdsWindow.hpp"

namespace cw {

bool PlayerOps::HasFacilityToStart() const {
  // The button's mark also lights for a facility whose construction timer runs, which no tap can
  // start: that is no decision, so the mark must be backed by a facility at rest.
  if (!FacilityMgr::Instance().HasCanBuild()) return false;
  for (const FacilityData* f : FacilityMgr::Instance().FacilityDataList())
    if (f->WhyCannotStart() == BuildRefusal::None) return true;
  return false;
}

bool PlayerOps::HasCarPartToStart() const {
  // Likewise the car button's mark can stay lit by a finished part; only a part not begun starts.
  if (!CarMgr::Instance().HasCanBuild()) return false;
  for (CarPartData* p : CarMgr::Instance().CarPartDataList())
    if (p->State() == BuildingState::Lock && p->IsCanBuild()) return true;
  return false;
}

bool PlayerOps::IsAdPlaying() const {
  // The reward of a watched advertisement lands a moment after it closes: until then its offer
  // still shows, and tapping it again would pay a second advertisement for one reward.
  const AdManager& ads = AdManager::Instance();
  return ads.IsPlayingAD || ads.IsPayingReward();
}

bool PlayerOps::IsRewardOffered(ADRewardType type) const {
  const ADRewardInfo* info = ADRewardMgr::Instance().GetInfo(type);
  return info && info->state == ADRewardState::Show;
}

bool PlayerOps::IsInstantCompletionOffered(ADRewardType type) const {
  if (type == ADRewardType::CompleteBuild) return FacilityMgr::Instance().IsBuilding();
  if (type == ADRewardType::CompleteAirPart) return CarMgr::Instance().IsBuildingCar();
  return false;
}

bool PlayerOps::IsOfflineOffered() const {
  const AdsWindow* win = AdsWindow::Instance();
  return win && win->hasOpen && win->curRewardType == ADRewardType::Offline;
}

unsigned PlayerOps::Decisions() const {
  const bool kinds[] = {HasFacilityToStart(), HasCarPartToStart(), IsCarOnShow(), IsOfflineOffered(),
                        IsRewardOffered(ADRewardType::Manager), IsRewardOffered(ADRewardType::CarWorker),
                        IsRewardOffered(ADRewardType::Resources)};
  unsigned bits = 0;
  for (unsigned i = 0; i < std::size(kinds); ++i) bits |= kinds[i] ? 1u << i : 0u;
  return bits;
}

bool PlayerOps::WatchAd(ADRewardType type) {
  if (IsAdPlaying()) return false;
  const bool pressed = player::WatchAd(EnumName(type)).ok();
  if (!pressed || !IsAdPlaying()) {
    // A paced placement (its button counts down) or "AD Is Not Ready": the ads window stays
    // open, and the player closes it.
    AdsWindow* win = AdsWindow::Instance();
    if (win && win->hasOpen && win->curRewardType == type && win->btnClose) player::PressControl(win->btnClose->GetNode());
    return false;
  }
  ++taps_;
  ++rewardsTaken_[static_cast<std::size_t>(type)];
  materialGrants_ += type == ADRewardType::Resources ? 1 : 0;
  return true;
}

bool PlayerOps::CollectOffline(bool doubled) {
  if (IsAdPlaying() || !Tapped(player::CollectOffline(doubled).ok())) return false;
  if (doubled) ++rewardsTaken_[static_cast<std::size_t>(ADRewardType::Offline)];
  ++materialGrants_;
  return true;
}

bool PlayerOps::IsCarOnShow() const { return CarMgr::Instance().IsCarComplete(); }

const std::vector<FacilityData*>& PlayerOps::Facilities() const { return FacilityMgr::Instance().FacilityDataList(); }

const std::vector<CarPartData*>& PlayerOps::CarParts() const { return CarMgr::Instance().CarPartDataList(); }

bool PlayerOps::Tapped(bool ok) {
  taps_ += ok ? 1 : 0;
  return ok;
}

bool PlayerOps::StartFacility(FacilityData& facility) {
  return !IsAdPlaying() && Tapped(player::StartFacility(facility.BuildIndex()).ok());
}

bool PlayerOps::StartCarPart(CarPartData& part) { return !IsAdPlaying() && Tapped(player::StartCarPart(part.CarIndex()).ok()); }

bool PlayerOps::LeaveShowcase() { return !IsAdPlaying() && Tapped(player::LeaveShowcase().ok()); }

}  // namespace cw
