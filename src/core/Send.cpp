#include "core/Send.hpp"

#include <array>
#include <string>

#include "platform/log/Log.hpp"

namespace cw {

namespace {
#ifdef CW_BUS_CHECKS
void ReportIfRegistered(const eng::Object* object) {
  if (!Send::Exists()) return;
  Send::Instance().ForEachHandler([object](SendType code, const BroadcastCallBack& h) {
    if (h.engineObject() == object)
      eng::log::Error("Send: " + std::string(h.typeName()) + " destroyed while registered for " + std::string(SendTypeName(code)));
  });
}
#endif
}  // namespace

Send::Send() {
#ifdef CW_BUS_CHECKS
  eng::Object::destroyObserver = &ReportIfRegistered;
#endif
}

bool Send::ReportsDanglingHandlers() {
#ifdef CW_BUS_CHECKS
  return true;
#else
  return false;
#endif
}

Send::~Send() {
#ifdef CW_BUS_CHECKS
  if (eng::Object::destroyObserver == &ReportIfRegistered) eng::Object::destroyObserver = nullptr;
#endif
}

BroadcastCallBack BroadcastCallBack::Of(void (*fn)(Payload)) {
  BroadcastCallBack cb;
  cb.fn_ = fn;
  return cb;
}

std::string_view SendTypeName(SendType type) {
  static constexpr std::array<std::string_view, 54> kNames = {
      "",
      "TimeUpdate", "LoadingProgress", "SignChane", "GradeChange", "ExpChange", "GoldChange", "ScoreChange", "RoleChange",
      "SignDayChange", "TryUnLockItem", "UnLockItemSuccess", "UseItemChange", "TaskComplete", "TaskValueChange",
      "LangChange", "BuildCarTargetChange", "FacilityBuildOver", "AirPartComplete", "AirpartDataCountChange",
      "FacilityCurrencyChange", "FacilityBuildStart", "WaitBuildTimeChange", "FacilityLevelChange",
      "BuildFacilityTargetChange", "FacilityResCountChange", "RefreshWorkerCarry", "ShowBuildUI", "ScheduleChange",
      "CarDataCountChange", "TrySaveData", "ADRewardShow", "ADRewardStateChange", "UnlockAllFacility", "CheatResetCar",
      "MoveCarToParking", "CheatCarComplete", "FollowCarCamera", "MoveBackCamera", "TryMoveCarToPark",
      "FacilityLvChange", "ADRewardShowBtn", "AddAdsResources", "RefreshResourcesCount", "AdRewardHide", "AdRewardUse",
      "CheatRewardADShow", "CheatRewardADHide", "CheatRewardAdReady", "RewardComplete", "FreshLift", "FreshLiftStep",
      "FreshGuide", "PlayZadaziGetFX"};
  const auto v = static_cast<std::int32_t>(type);
  if (v < kFirstSendType || v > kLastSendType) return {};
  return kNames[static_cast<std::size_t>(v)];
}

}  // namespace cw
