#pragma once
// The rewarded advertisement that buys a second queue slot ("Schedule"), as the facility and car
// windows ask for it. The ads window registers its opener at start-up; until it does, the stand-in
// advertisement plays straight through the advertisement service.
#include <functional>

namespace cw {

/// Opens the ads window for the Schedule reward and calls `watched` once the advertisement has
/// been watched (never when it is refused or skipped).
using ScheduleAdOpener = std::function<void(std::function<void()> watched)>;

void SetScheduleAdOpener(ScheduleAdOpener opener);
void RequestScheduleAd(std::function<void()> watched);

}  // namespace cw
