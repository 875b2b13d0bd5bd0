#pragma once
// The research units: its model carries one mark per level above the first.
#include <vector>

#include "views/facility/FacilityView.hpp"

namespace cw {

class FacilityResearchersView : public FacilityView {
 public:
  /// Parent of the level marks, from the view's root.
  static constexpr const char* kLevelPath = "M07/Level";

  explicit FacilityResearchersView(eng::Node* itemGO);
  /// Mark i (from 0) is shown exactly when i <= level - 2.
  void RefreshLevel() override;

 private:
  std::vector<eng::Node*> levelUpList;
};

}  // namespace cw
