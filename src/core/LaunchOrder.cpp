#include "core/LaunchOrder.hpp"

#include <array>

#include "core/ObjectPool.hpp"
#include "views/car/BattleMgr.hpp"

namespace cw {

void LoadReferenceTables() {
  // Slot: RefDataMgr::Instance().InitBasic();  (facility, car-part and unit tables)
}

namespace {
// Managers not yet in the game are kept as commented slots, in their places.
constexpr std::array kInit = {
    LaunchStep{"ObjectPool.Init", [] { ObjectPool::Instance().Init(); }},
    LaunchStep{"BattleMgr.Init", [] { BattleMgr::Instance().Init(); }},
    // Slot: LaunchStep{"CurrencyMgr.Init", [] { CurrencyMgr::Instance().Init(); }},
    // Slot: LaunchStep{"FacilityMgr.Init", [] { FacilityMgr::Instance().Init(); }},
    // Slot: LaunchStep{"CarMgr.Init", [] { CarMgr::Instance().Init(); }},
    // Slot: LaunchStep{"ADRewardMgr.Init", [] { ADRewardMgr::Instance().Init(); }},
    // Slot: LaunchStep{"CameraMgr.Init", [] { CameraMgr::Instance().Init(); }},
    // Slot: LaunchStep{"CarViewMgr.Init", [] { CarViewMgr::Instance().Init(); }},
    // Slot: LaunchStep{"FacilityViewMgr.InitData", [] { FacilityViewMgr::Instance().InitData(); }},
    // Slot: LaunchStep{"FacilityViewMgr.InitMsg", [] { FacilityViewMgr::Instance().InitMsg(); }},
    // Slot: LaunchStep{"WorkerMgr.Init", [] { WorkerMgr::Instance().Init(); }},
    // Slot: LaunchStep{"ParkViewMgr.Init", [] { ParkViewMgr::Instance().Init(); }},
};

// Slots, in this order: FacilityMgr.Update, WorkerMgr.Update, FacilityViewMgr.Update,
// ADRewardMgr.Update. Until the first one lands the list is empty.
constexpr std::array<LaunchStep, 0> kFrame = {};
}  // namespace

std::span<const LaunchStep> InitOrder() { return kInit; }
std::span<const LaunchStep> FrameOrder() { return kFrame; }

}  // namespace cw
