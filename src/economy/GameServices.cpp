#include "economy/GameServices.hpp"

#include <string>

#include "platform/log/Log.hpp"
#include "ui/WindowMgr.hpp"

namespace cw {

void ReportFacilityComplete(FacilityType type, int newLevel) {
  eng::log::Info("CompleteFacility:" + std::to_string(static_cast<int>(type)) + ":" + std::to_string(newLevel));
}

void ReportCarComplete(int carLevel) { eng::log::Info("CompleteZadazi:" + std::to_string(carLevel)); }

void OpenShowcaseWindow(int model) {
  // The window reads the model itself (CarMgr::GetRealCarLevel) until it takes it through SetData.
  static_cast<void>(model);
  WindowMgr::Instance().OpenWindow("GameOverWindow");
}

}  // namespace cw
