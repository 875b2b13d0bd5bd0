/*
 * Sends a request for the Schedule advertisement to the registered opener, or straight to
 * AdManager while none is set.
 */
#include "ui/ScheduleAd.hpp"

#include "services/AdManager.hpp"

namespace cw {

namespace {
// Built on first use, so an opener can be registered even during static initialisation.
ScheduleAdOpener& Opener() {
  static ScheduleAdOpener opener;
  return opener;
}
}  // namespace

void SetScheduleAdOpener(ScheduleAdOpener opener) { Opener() = std::move(opener); }

void RequestScheduleAd(std::function<void()> watched) {
  if (Opener()) Opener()(std::move(watched));
  else AdManager::Instance().ShowRewardAD("Schedule", std::move(watched));
}

}  // namespace cw
