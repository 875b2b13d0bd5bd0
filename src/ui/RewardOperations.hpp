#pragma once
// The player's reward operations (WatchAd, CollectOffline) as the ads window and the reward panel
// perform them: what a player can accept at a given moment, and the same button presses.
namespace cw {

/// Registers the two operations with the player's operations (start-up).
void InstallRewardOperations();

}  // namespace cw
