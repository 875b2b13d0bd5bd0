/*
 * Collects the level marks of the research units' model once and switches them by the facility's
 * level.
 */
#include "views/facility/FacilityResearchersView.hpp"

#include "economy/FacilityData.hpp"
#include "platform/scene/Node.hpp"
#include "views/common/ViewNodes.hpp"

namespace cw {

FacilityResearchersView::FacilityResearchersView(eng::Node* itemGO) : FacilityView(itemGO) {
  if (eng::Node* level = FindViewNode(Trans, kLevelPath))
    for (std::size_t i = 0; i < level->childCount(); ++i) levelUpList.push_back(level->GetChild(i));
}

void FacilityResearchersView::RefreshLevel() {
  // Level 1 gives -1 and shows no mark; level 3 gives 1 and shows marks 0 and 1. Without data all
  // are hidden.
  const int k = FacilityData ? FacilityData->Level() - 2 : -1;
  for (std::size_t i = 0; i < levelUpList.size(); ++i) levelUpList[i]->SetActive(static_cast<int>(i) <= k);
}

}  // namespace cw
