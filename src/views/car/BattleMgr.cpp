#include "views/car/BattleMgr.hpp"

#include "cars/CarMgr.hpp"

#include "core/PlayerMgr.hpp"

namespace cw {
namespace {
void (*g_initOfflineTracker)() = nullptr;
}  // namespace

void BattleMgr::SetOfflineTrackerInit(void (*init)()) { g_initOfflineTracker = init; }

void BattleMgr::StartBattle() {
  PlayerMgr::Instance().StartBattle();
  CarMgr::Instance().CheckComplete();
  if (g_initOfflineTracker) g_initOfflineTracker();
  // Slot: refresh the car's total progress bar.
}

}  // namespace cw
