#include "views/car/ParkViewMgr.hpp"

#include "cars/CarMgr.hpp"
#include "core/ObjectPool.hpp"
#include "platform/time/Time.hpp"

namespace cw {

void ParkViewMgr::Init() {
  if (partRootTR_.Get()) return;
  eng::Node* root = ObjectPool::Instance().Get(kGroup, kTemplate, false);
  if (!root) return;
  partRootTR_ = root;
  viewList_.clear();
  for (std::size_t i = 0; i < root->childCount(); ++i)
    viewList_.push_back(std::make_unique<ParkPosView>(*root->GetChild(i), static_cast<int>(i)));
  // Cars alternate between two models and a full lot takes a place at random, so either model may
  // come to fill every place, plus the one flying in: those copies are made while the loading
  // screen shows, a piece a frame (the first car parks minutes later), and parking a car never
  // makes one mid-game.
  for (const int level : {1, 2}) {
    const int model = CarMgr::RealCarLevelOf(level);
    std::size_t parked = 0;
    for (const auto& place : viewList_)
      parked += place->State == ItemState::Use && place->GetRealCarLevel() == model ? 1 : 0;
    ObjectPool::Instance().PrewarmLater(ParkPosView::kParkGroup, ParkPosView::kParkGroup + std::to_string(model),
                                   viewList_.size() + 1 - parked);
  }
}

ParkPosView* ParkViewMgr::GetPosView(int index) {
  if (index < 0 || index >= static_cast<int>(viewList_.size())) return nullptr;
  ParkPosView* place = viewList_[static_cast<std::size_t>(index)].get();
  place->Empty();
  return place;
}

ParkPosView* ParkViewMgr::PickPlace() {
  if (viewList_.empty()) return nullptr;
  for (const auto& place : viewList_)
    if (place->State == ItemState::None) return place.get();
  return viewList_[static_cast<std::size_t>(eng::Random::Range(0, static_cast<int>(viewList_.size())))].get();
}

}  // namespace cw
