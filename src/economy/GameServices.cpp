#include "economy/GameServices.hpp"

#include <string>

#include "services/SDKBundle.hpp"
#include "ui/GameOverWindow.hpp"
#include "ui/WindowMgr.hpp"

namespace cw {

void ReportFacilityComplete(FacilityType type, int newLevel) {
  SDKBundle::TrackCustomEvent("CompleteFacility", static_cast<int>(type), newLevel);
}

void ReportCarComplete(int carLevel) { SDKBundle::TrackCustomEvent("CompleteZadazi", std::to_string(carLevel)); }

void OpenShowcaseWindow(int model) {
  WindowMgr& windows = WindowMgr::Instance();
  windows.OpenWindow<GameOverWindow>();
  if (auto* showcase = dynamic_cast<GameOverWindow*>(windows.GetWindow(ClassName<GameOverWindow>()))) showcase->SetData(model);
}

}  // namespace cw
