#include "views/car/BattleMgr.hpp"

#include "cars/CarMgr.hpp"

#include "core/PlayerMgr.hpp"
#include "rewards/OfflineMgr.hpp"

namespace cw {

void BattleMgr::StartBattle() {
  PlayerMgr::Instance().StartBattle();
  CarMgr::Instance().CheckComplete();
  OfflineMgr::Instance().Init();
  // Slot: refresh the car's total progress bar.
}

}  // namespace cw
