/*
 * Keeps a place's car node, State and saved level in step. The constructor restores them from the
 * save, SetData fills them for an arriving car, and Empty returns the car to the pool. ShowTire
 * reaches only animators gathered by the latest SetData.
 */
#include "views/car/ParkPosView.hpp"

#include "cars/CarMgr.hpp"
#include "core/LocalSave.hpp"
#include "core/ObjectPool.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/log/Log.hpp"
#include "platform/tween/Tween.hpp"

namespace cw {

ParkPosView::ParkPosView(eng::Node& item, int i) : ItemGO(&item), Trans(&item), index(i) {
  // SaveKey reads index, which the initializer list has already set; place 3 uses
  // "PARK_POS_KEY_3".
  saveCarIndex_ = LocalSave::GetInt(SaveKey(), -1);
  if (saveCarIndex_ == -1) {
    State = ItemState::None;
    return;
  }
  eng::Node* car = ObjectPool::Instance().Get(kParkGroup, kParkGroup + std::to_string(GetRealCarLevel()), false);
  if (car) {
    car->SetPosition(item.position());
    CarGO = car;
  }
  State = ItemState::Use;
}

void ParkPosView::SetSaveCarIndex(int carLevel) {
  saveCarIndex_ = carLevel;
  LocalSave::SetInt(SaveKey(), carLevel);
}

void ParkPosView::SetData(eng::Node* carGO, int carIndex) {
  SetSaveCarIndex(carIndex);
  CarGO = carGO;
  // These are raw pointers into the former car, so they go before the new car's are gathered.
  tireList_.clear();
  if (carGO) {
    if (eng::Node* tires = carGO->Find(kTirePath)) {
      tires->GetComponentsInChildren(tireList_, true);
    } else {
      eng::log::Error(carGO->name() + " Tire ERROR");
    }
  }
  State = ItemState::Use;
}

void ParkPosView::ShowTire() {
  for (eng::Animator* a : tireList_) a->SetTrigger(kTireTrigger);
}

int ParkPosView::GetRealCarLevel() const { return CarMgr::RealCarLevelOf(saveCarIndex_); }

void ParkPosView::Empty() {
  if (eng::Node* car = CarGO.Get()) {
    // A copy still landing must not be pulled across the site once it is back in the pool.
    eng::Tweens::KillTweensOf(*car);
    ObjectPool::Instance().Recycle(car, true);
    CarGO.Reset();
    tireList_.clear();
    // With -1 saved, the constructor finds the place free at the next start.
    SetSaveCarIndex(-1);
  }
  State = ItemState::None;
}

}  // namespace cw
