#include "economy/GameServices.hpp"

#include <string>

#include "platform/log/Log.hpp"

namespace cw {

void ReportFacilityComplete(FacilityType type, int newLevel) {
  eng::log::Info("CompleteFacility:" + std::to_string(static_cast<int>(type)) + ":" + std::to_string(newLevel));
}

void ReportCarComplete(int carLevel) { eng::log::Info("CompleteZadazi:" + std::to_string(carLevel)); }

void OpenShowcaseWindow(int model) { eng::log::Info("GameOverWindow " + std::to_string(model)); }

}  // namespace cw
