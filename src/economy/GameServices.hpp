#pragma once
// The economy's calls into the publisher's analytics and the interface, each in one place. The
// interface sits above the economy, so the showcase is reached through the showcase port.
#include "refdata/FacilityType.hpp"

namespace cw {

/// Analytics "CompleteFacility" with the facility type and its new level.
void ReportFacilityComplete(FacilityType type, int newLevel);
/// Analytics "CompleteZadazi" with the finished car's level as decimal text.
void ReportCarComplete(int carLevel);
/// Opens the showcase window for the finished car and hands it the model number (1 or 2).
void OpenShowcaseWindow(int model);

}  // namespace cw
