#include "core/LaunchOrder.hpp"

#include <array>

#include "cars/CarMgr.hpp"
#include "core/ObjectPool.hpp"
#include "economy/CurrencyMgr.hpp"
#include "economy/FacilityMgr.hpp"
#include "refdata/RefDataMgr.hpp"
#include "views/car/BattleMgr.hpp"
#include "views/car/CameraMgr.hpp"
#include "views/car/CarViewMgr.hpp"
#include "views/car/ParkViewMgr.hpp"

namespace cw {

void LoadReferenceTables() {
  RefDataMgr::Instance().InitBasic();
}

namespace {
// Managers not yet in the game are kept as commented slots, in their places.
constexpr std::array kInit = {
    LaunchStep{"ObjectPool.Init", [] { ObjectPool::Instance().Init(); }},
    LaunchStep{"BattleMgr.Init", [] { BattleMgr::Instance().Init(); }},
    LaunchStep{"CurrencyMgr.Init", [] { CurrencyMgr::Instance().Init(); }},
    LaunchStep{"FacilityMgr.Init", [] { FacilityMgr::Instance().Init(); }},
    LaunchStep{"CarMgr.Init", [] { CarMgr::Instance().Init(); }},
    // Slot: LaunchStep{"ADRewardMgr.Init", [] { ADRewardMgr::Instance().Init(); }},
    LaunchStep{"CameraMgr.Init", [] { CameraMgr::Instance().Init(); }},
    LaunchStep{"CarViewMgr.Init", [] { CarViewMgr::Instance().Init(); }},
    // Slot: LaunchStep{"FacilityViewMgr.InitData", [] { FacilityViewMgr::Instance().InitData(); }},
    // Slot: LaunchStep{"FacilityViewMgr.InitMsg", [] { FacilityViewMgr::Instance().InitMsg(); }},
    // Slot: LaunchStep{"WorkerMgr.Init", [] { WorkerMgr::Instance().Init(); }},
    LaunchStep{"ParkViewMgr.Init", [] { ParkViewMgr::Instance().Init(); }},
};

// In this order: FacilityMgr.Update, then the slots WorkerMgr.Update, FacilityViewMgr.Update,
// ADRewardMgr.Update as those managers land.
constexpr std::array kFrame = {
    LaunchStep{"FacilityMgr.Update", [] { FacilityMgr::Instance().Update(); }},
    // Slot: LaunchStep{"WorkerMgr.Update", [] { WorkerMgr::Instance().Update(); }},
    // Slot: LaunchStep{"FacilityViewMgr.Update", [] { FacilityViewMgr::Instance().Update(); }},
    // Slot: LaunchStep{"ADRewardMgr.Update", [] { ADRewardMgr::Instance().Update(); }},
};
}  // namespace

std::span<const LaunchStep> InitOrder() { return kInit; }
std::span<const LaunchStep> FrameOrder() { return kFrame; }

}  // namespace cw
