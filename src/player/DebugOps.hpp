#pragma once
// Debug operations: steps no player can take (units that appear without a worker carrying them,
// rewards without an advertisement, stock from nowhere). Tests and scripts use them to reach a
// state quickly. Each one logs "debug action: ..." when it runs, so a run that used none can be
// told from one that did.
#include <string_view>

#include "player/PlayerOps.hpp"
#include "refdata/EnumCurrencyType.hpp"

namespace cw::debug {

/// `count` units of `currency` arrive at facility `buildIndex` (only while it collects them).
player::Result Deliver(int buildIndex, EnumCurrencyType currency, int count);
/// `count` units of `currency` arrive at car part `partId`.
player::Result DeliverCar(int partId, EnumCurrencyType currency, int count);
/// Finishes the facility under way, as the CompleteBuild reward does.
player::Result RewardFacility();
/// Finishes the car part under way, as the CompleteAirPart reward does.
player::Result RewardCarPart();
/// The truck of resource point `buildIndex` has unloaded: full stock.
player::Result Refill(int buildIndex);
/// `count` extra units of stock at resource point `buildIndex`.
player::Result AddStock(int buildIndex, int count);

}  // namespace cw::debug
