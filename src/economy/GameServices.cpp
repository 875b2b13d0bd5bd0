/*
 * Passes finished builds on to analytics and the showcase port, sending a facility's level as a
 * number but a car's as text.
 */
#include "economy/GameServices.hpp"

#include <string>

#include "core/GamePorts.hpp"

#include "platform/log/Log.hpp"
#include "services/SDKBundle.hpp"

namespace cw {
void ReportFacilityComplete(FacilityType type, int newLevel) {
  SDKBundle::TrackCustomEvent("CompleteFacility", static_cast<int>(type), newLevel);
}

void ReportCarComplete(int carLevel) { SDKBundle::TrackCustomEvent("CompleteZadazi", std::to_string(carLevel)); }

void OpenShowcaseWindow(int model) {
  // The port may be null; the call then logs a warning and returns without a window.
  IShowcase* showcase = Ports().showcase;
  if (!showcase) {
    eng::log::Warning("OpenShowcaseWindow: no showcase registered; car model " + std::to_string(model) + " is not shown");
    return;
  }
  showcase->OpenShowcase(model);
}

}  // namespace cw
