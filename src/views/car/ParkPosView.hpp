#pragma once
// One parking place: which finished car stands on it (kept in the save store, put back at
// start-up) and that car's tire animations.
#include <string>
#include <vector>

#include "core/ItemState.hpp"
#include "platform/scene/Node.hpp"

namespace eng {
class Animator;
}

namespace cw {

class ParkPosView {
 public:
  /// Save key prefix: "PARK_POS_KEY_" + index holds the parked car's level, -1 when free.
  static constexpr const char* SAVE_KEY = "PARK_POS_KEY";
  /// The parked copies' pool group; templates "ZadaziPark" + model number.
  static constexpr const char* kParkGroup = "ZadaziPark";
  /// Under the parked copy: the tires, whose animators take the "Show" trigger.
  static constexpr const char* kTirePath = "Part2";
  static constexpr const char* kTireTrigger = "Show";

  /// Restores the place `index` on node `item`: a saved car is put back (its tires are not
  /// collected: they do not play the landing).
  ParkPosView(eng::Node& item, int index);

  /// A car has been assigned: its level is saved, its tire animators collected (error
  /// "<name> Tire ERROR" without a "Part2" child, and the list stays empty).
  void SetData(eng::Node* carGO, int carIndex);
  /// Sends "Show" to every collected tire animator.
  void ShowTire();
  /// The model (1 or 2) of the parked car, by the car-level rule.
  int GetRealCarLevel() const;
  /// Removes the parked car (back to the pool) and frees the place (saved -1).
  void Empty();

  int SaveCarIndex() const { return saveCarIndex_; }
  /// Stores and saves.
  void SetSaveCarIndex(int carLevel);
  std::string SaveKey() const { return std::string(SAVE_KEY) + "_" + std::to_string(index); }

  eng::Weak<eng::Node> ItemGO;
  eng::Weak<eng::Node> Trans;
  ItemState State = ItemState::None;
  int index = 0;
  eng::Weak<eng::Node> CarGO;
  const std::vector<eng::Animator*>& tireList() const { return tireList_; }

 private:
  std::vector<eng::Animator*> tireList_;
  int saveCarIndex_ = -1;
};

}  // namespace cw
