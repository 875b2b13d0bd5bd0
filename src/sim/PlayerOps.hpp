#pragma once
// What a simulated player may do and see: the player's operations (player/PlayerOps), which the
// windows' buttons call too, and the questions the windows ask to light their buttons. Players
// never touch the records' counters themselves.
#include <array>
#include <vector>

#include "core/ADRewardType.hpp"

namespace cw {

class FacilityData;
class CarPartData;

class PlayerOps {
 public:
  /// The facility button's mark, when a facility at rest (not collecting, no timer running) may
  /// start a build now.
  bool HasFacilityToStart() const;
  /// The car button's mark, when a part not yet begun may start now.
  bool HasCarPartToStart() const;
  /// The finished car is on show and waits for the showcase button.
  bool IsCarOnShow() const;
  /// An advertisement covers the screen: no tap reaches the game meanwhile.
  bool IsAdPlaying() const;
  /// The reward panel or a reward character offers `type` (Manager, CarWorker, Resources).
  bool IsRewardOffered(ADRewardType type) const;
  /// The build overlay's button that finishes the facility (CompleteBuild) or the car part
  /// (CompleteAirPart) under way by an advertisement is shown.
  bool IsInstantCompletionOffered(ADRewardType type) const;
  /// The offline earnings window waits to be collected.
  bool IsOfflineOffered() const;
  /// Anything at all for the player to decide: a build to start, the finished car, an offered
  /// reward or offline earnings. (Instant completion is offered during every build, so it is not
  /// counted as a decision of its own.)
  bool HasDecision() const { return Decisions() != 0; }
  /// The same, one bit per kind (a build, a car part, the car, offline earnings, each reward).
  unsigned Decisions() const;

  const std::vector<FacilityData*>& Facilities() const;
  const std::vector<CarPartData*>& CarParts() const;

  /// The facility window's build or upgrade button; false when the game refuses.
  bool StartFacility(FacilityData& facility);
  /// The car window's start button; false when the game refuses.
  bool StartCarPart(CarPartData& part);
  /// The showcase button: the finished car drives off and the next car begins.
  bool LeaveShowcase();

  /// Accepts the advertisement for `type`, as the ads window's button does; false when not offered
  /// or when no advertisement is ready (the player then closes the ads window).
  bool WatchAd(ADRewardType type);
  /// Collects the offline earnings on offer, `doubled` through the advertisement.
  bool CollectOffline(bool doubled);

  /// Number of accepted operations so far (every tap that changed the game).
  int Taps() const { return taps_; }
  /// Advertisements accepted, by reward kind (Offline: doubled collections).
  using RewardTally = std::array<int, EnumInfo<ADRewardType>::entries.size()>;
  const RewardTally& RewardsTaken() const { return rewardsTaken_; }
  /// Rewards accepted that put material into the resource points (Resources, offline earnings).
  int MaterialGrants() const { return materialGrants_; }

 private:
  /// Counts an accepted operation; returns `ok`.
  bool Tapped(bool ok);

  int taps_ = 0;
  int materialGrants_ = 0;
  RewardTally rewardsTaken_{};
};

}  // namespace cw
