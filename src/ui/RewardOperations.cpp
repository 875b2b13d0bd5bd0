#include "ui/RewardOperations.hpp"

#include <string>

#include "cars/CarMgr.hpp"
#include "economy/FacilityMgr.hpp"
#include "platform/ui/Button.hpp"
#include "player/PlayerOps.hpp"
#include "rewards/ADRewardMgr.hpp"
#include "ui/AdsWindow.hpp"

namespace cw {
namespace {

using player::Outcome;
using player::Result;

Result Refused(const player::Reason& why) { return {Outcome::Refused, why}; }

/// The panel the open ads window shows, or null when the window is closed.
AdsPanelView* ShownPanel() {
  AdsWindow* win = AdsWindow::Instance();
  if (!win || !win->hasOpen) return nullptr;
  for (const auto& p : win->viewDic())
    if (p->type == win->curRewardType) return p.get();
  return nullptr;
}

/// Presses a panel button as a finger would: only a visible, interactable one.
Result Press(eng::Button* button, Outcome outcome) {
  if (!button || !button->GetNode().activeInHierarchy() || !button->interactable) return Refused("the button is not shown");
  button->Click();
  return {outcome, {}};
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
      return false;
  }
  return false;
}

Result WatchAd(std::string_view reward) {
  const auto type = EnumFromName<ADRewardType>(reward, false);
  if (!type) return {Outcome::NoTarget, "no reward " + std::string(reward)};
  if (AdsPanelView* shown = ShownPanel()) {
    if (shown->type != *type) return Refused(player::Reason::Of("the ads window shows ", EnumName(shown->type)));
    return Press(shown->button, Outcome::AdRequested);
  }
  if (!OfferedOutsideTheWindow(*type)) return Refused(player::Reason::Of(reward, " is not offered"));
  AdsWindow::OpenWindow(*type, nullptr);
  AdsPanelView* opened = ShownPanel();
  if (!opened) return Refused("the ads window cannot be opened");
  return Press(opened->button, Outcome::AdRequested);
}

Result CollectOffline(bool doubled) {
  AdsPanelView* shown = ShownPanel();
  if (!shown || shown->type != ADRewardType::Offline) return Refused("no offline earnings are offered");
  return doubled ? Press(shown->button, Outcome::AdRequested) : Press(shown->btnCollect, Outcome::Done);
}

}  // namespace

void InstallRewardOperations() {
  player::RewardOperations ops;
  ops.watchAd = &WatchAd;
  ops.collectOffline = &CollectOffline;
  player::SetRewardOperations(ops);
}

}  // namespace cw
