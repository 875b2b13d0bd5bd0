#pragma once
// Debug operations: steps no player can take (units that appear without a worker carrying them,
// rewards without an advertisement, stock from nowhere). Tests and scripts use them to reach a
// state quickly. Each one logs "debug action: ..." when it runs, so a run that used none can be
// told from one that did.
#include <array>
#include <optional>
#include <string_view>

#include "core/SendType.hpp"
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

/// The bus codes the managers handle for debugging and nothing in the game sends: finish every
/// facility, reset the car, park the current car, 100 units at both resource points, and the
/// worker and manager boosts offered, withdrawn or granted.
inline constexpr std::array<SendType, 7> kDebugCodes{
    SendType::UnlockAllFacility, SendType::CheatResetCar,      SendType::CheatCarComplete,  SendType::AddAdsResources,
    SendType::CheatRewardAdReady, SendType::CheatRewardADHide, SendType::CheatRewardADShow,
};
/// The debug code of that name ("CheatCarComplete"), or none.
std::optional<SendType> DebugCodeNamed(std::string_view name);
/// Sends one of kDebugCodes with its empty payload; any other code is refused (NoTarget).
player::Result SendDebugCode(SendType code);

}  // namespace cw::debug
