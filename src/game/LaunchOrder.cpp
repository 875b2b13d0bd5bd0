#include "game/LaunchOrder.hpp"

#include <array>

#include "cars/CarMgr.hpp"
#include "core/ObjectPool.hpp"
#include "economy/CurrencyMgr.hpp"
#include "economy/FacilityMgr.hpp"
#include "refdata/RefCarPart.hpp"
#include "refdata/RefDataMgr.hpp"
#include "refdata/RefFacilityData.hpp"
#include "rewards/ADRewardMgr.hpp"
#include "rewards/OfflineMgr.hpp"
#include "views/car/BattleMgr.hpp"
#include "views/car/CameraMgr.hpp"
#include "views/car/CarViewMgr.hpp"
#include "views/car/ParkViewMgr.hpp"
#include "views/facility/FacilityViewMgr.hpp"
#include "workers/WorkerMgr.hpp"

namespace cw {

namespace {
// Managers not yet in the game are kept as commented slots, in their places.
constexpr std::array kInit = {
    LaunchStep{"ObjectPool.Init", [] { ObjectPool::Instance().Init(); }},
    LaunchStep{"BattleMgr.Init", [] { BattleMgr::Instance().Init(); }},
    LaunchStep{"CurrencyMgr.Init", [] { CurrencyMgr::Instance().Init(); }},
    LaunchStep{"FacilityMgr.Init", [] { FacilityMgr::Instance().Init(); }},
    LaunchStep{"CarMgr.Init", [] { CarMgr::Instance().Init(); }},
    LaunchStep{"ADRewardMgr.Init", [] { ADRewardMgr::Instance().Init(); }},
    LaunchStep{"CameraMgr.Init", [] { CameraMgr::Instance().Init(); }},
    LaunchStep{"CarViewMgr.Init", [] { CarViewMgr::Instance().Init(); }},
    LaunchStep{"FacilityViewMgr.InitData", [] { FacilityViewMgr::Instance().InitData(); }},
    LaunchStep{"FacilityViewMgr.InitMsg", [] { FacilityViewMgr::Instance().InitMsg(); }},
    LaunchStep{"WorkerMgr.Init", [] { WorkerMgr::Instance().Init(); }},
    LaunchStep{"ParkViewMgr.Init", [] { ParkViewMgr::Instance().Init(); }},
};

// In this order: FacilityMgr.Update, WorkerMgr.Update, FacilityViewMgr.Update, ADRewardMgr.Update;
// the commented slots fill in as those managers land.
constexpr std::array kFrame = {
    LaunchStep{"FacilityMgr.Update", [] { FacilityMgr::Instance().Update(); }},
    LaunchStep{"WorkerMgr.Update", [] { WorkerMgr::Instance().Update(); }},
    LaunchStep{"FacilityViewMgr.Update", [] { FacilityViewMgr::Instance().Update(); }},
    LaunchStep{"ADRewardMgr.Update", [] { ADRewardMgr::Instance().Update(); }},
    // Keeps "OfflineDate" current while playing, so a kill counts only the time really away.
    LaunchStep{"OfflineMgr.Update", [] { OfflineMgr::Instance().Update(); }},
};
}  // namespace

std::span<const LaunchStep> InitOrder() { return kInit; }
std::span<const LaunchStep> FrameOrder() { return kFrame; }

bool InitManagers(std::initializer_list<std::string_view> managers) {
  const auto managerOf = [](const LaunchStep& step) { return step.name.substr(0, step.name.find('.')); };
  for (std::string_view m : managers) {
    bool found = false;
    for (const LaunchStep& step : kInit) found = found || managerOf(step) == m;
    if (!found) return false;
  }
  for (const LaunchStep& step : kInit) {
    for (std::string_view m : managers) {
      if (managerOf(step) == m) step.run();
    }
  }
  return true;
}

LaunchPlan StartUpPlan() {
  LaunchPlan plan;
  plan.loadTables = [] { RefDataMgr::Instance().InitBasic(); };
  plan.tablesProblem = []() -> std::string {
    std::string missing;
    if (RefFacilityData::cacheMap.empty()) missing = "facilitydata";
    if (RefCarPart::cacheMap.empty()) missing += std::string(missing.empty() ? "" : ", ") + "carpart";
    return missing.empty() ? missing : "design table " + missing + " missing or without a row";
  };
  plan.init = kInit;
  plan.frame = kFrame;
  plan.offlinePause = [](bool pause) { OfflineMgr::Instance().OnPause(pause); };
  return plan;
}

}  // namespace cw
