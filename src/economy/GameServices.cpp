#include "economy/GameServices.hpp"

#include <string>

#include "services/SDKBundle.hpp"
#include "ui/WindowMgr.hpp"

namespace cw {

void ReportFacilityComplete(FacilityType type, int newLevel) {
  SDKBundle::TrackCustomEvent("CompleteFacility", static_cast<int>(type), newLevel);
}

void ReportCarComplete(int carLevel) { SDKBundle::TrackCustomEvent("CompleteZadazi", std::to_string(carLevel)); }

void OpenShowcaseWindow(int model) {
  // The window reads the model itself (CarMgr::GetRealCarLevel) until it takes it through SetData.
  static_cast<void>(model);
  WindowMgr::Instance().OpenWindow("GameOverWindow");
}

}  // namespace cw
