#include "economy/GameServices.hpp"

#include <string>

#include "platform/log/Log.hpp"
#include "services/SDKBundle.hpp"

namespace cw {
namespace {
ShowcaseOpener g_showcaseOpener = nullptr;
}  // namespace

void ReportFacilityComplete(FacilityType type, int newLevel) {
  SDKBundle::TrackCustomEvent("CompleteFacility", static_cast<int>(type), newLevel);
}

void ReportCarComplete(int carLevel) { SDKBundle::TrackCustomEvent("CompleteZadazi", std::to_string(carLevel)); }

void OpenShowcaseWindow(int model) {
  if (!g_showcaseOpener) {
    eng::log::Warning("OpenShowcaseWindow: no showcase registered; car model " + std::to_string(model) + " is not shown");
    return;
  }
  g_showcaseOpener(model);
}

void SetShowcaseOpener(ShowcaseOpener opener) { g_showcaseOpener = opener; }

}  // namespace cw
