#pragma once
// Creates the parking places from the "CarParkPos" template at start-up and hands them to the
// car views.
#include <memory>
#include <vector>

#include "core/Singleton.hpp"
#include "views/car/ParkPosView.hpp"

namespace cw {

class ParkViewMgr : public Singleton<ParkViewMgr> {
 public:
  /// Pool group and template of the places: every child of its root is one place, in order.
  static constexpr const char* kGroup = "Env";
  static constexpr const char* kTemplate = "CarParkPos";

  /// Start-up, last of all managers: the places, each restoring its saved car, then idle copies of
  /// both parked-car models up to what a full lot can ask of either (places + 1).
  void Init();
  void InitMsg() {}
  void Clear() {}
  void ClearMsg() {}

  /// The place at `index`, emptied first (a car standing there goes back to the pool, saved -1);
  /// null for an index outside the places.
  ParkPosView* GetPosView(int index);
  /// The first free place in order, else one drawn uniformly among all; null without places.
  ParkPosView* PickPlace();

  const std::vector<std::unique_ptr<ParkPosView>>& viewList() const { return viewList_; }
  eng::Node* PartRootTR() const { return partRootTR_.Get(); }

 private:
  friend class Singleton<ParkViewMgr>;
  ParkViewMgr() = default;
  std::vector<std::unique_ptr<ParkPosView>> viewList_;
  eng::Weak<eng::Node> partRootTR_;
};

}  // namespace cw
