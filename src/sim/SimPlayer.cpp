/*
 * Holds the moves and timing that simulated players share: which build to start, which offers to
 * accept, how long to hesitate and how long to sleep. Actions go through PlayerOps, whose false
 * answer means refusal and steers the next step. The timing helpers remember state between calls
 * and compare it with the caller's `now`, which must not run backwards.
 */
#include "sim/SimPlayer.hpp"

#include <array>
#include <climits>

#include "cars/CarPartData.hpp"
#include "economy/FacilityData.hpp"

namespace cw {

bool SimPlayer::TakeDecisions(PlayerOps& ops) {
  bool acted = false;
  if (ops.IsCarOnShow()) acted = ops.LeaveShowcase() || acted;
  if (ops.HasCarPartToStart()) {
    // The first part not begun that the game lets start (the operation answers why not).
    for (CarPartData* part : ops.CarParts()) {
      if (part->State() == BuildingState::Lock && ops.StartCarPart(*part)) {
        acted = true;
        break;
      }
    }
  }
  if (ops.HasFacilityToStart()) {
    FacilityData* pick = nullptr;
    for (FacilityData* facility : ops.Facilities()) {
      if (facility->WhyCannotStart() != BuildRefusal::None) continue;
      if (!pick || facility->Level() < pick->Level()) pick = facility;
    }
    if (pick) acted = ops.StartFacility(*pick) || acted;
  }
  return acted;
}

void SimPlayer::TakeOfferedRewards(PlayerOps& ops, bool doubled) {
  if (ops.IsOfflineOffered()) ops.CollectOffline(doubled);
  for (ADRewardType type : {ADRewardType::Manager, ADRewardType::CarWorker, ADRewardType::Resources})
    if (ops.IsRewardOffered(type)) ops.WatchAd(type);
}

void InstantCompletion::Update(double now, PlayerOps& ops) {
  constexpr std::array<ADRewardType, 2> kTypes = {ADRewardType::CompleteBuild, ADRewardType::CompleteAirPart};
  for (std::size_t i = 0; i < kTypes.size(); ++i) {
    if (now < retryAt_[i] || ops.IsAdPlaying() || !ops.IsInstantCompletionOffered(kTypes[i])) continue;
    // An advertisement started for the first type makes the second skip on IsAdPlaying, without a
    // retry delay.
    if (!ops.WatchAd(kTypes[i]) && !ops.IsAdPlaying()) retryAt_[i] = now + kRetrySeconds;
  }
}

bool Reaction::Due(double now, unsigned showing) {
  // Going from bits 01 to 11 gives 10 and restarts the wait; a kind that vanishes does not.
  const unsigned appeared = showing & ~last_;
  last_ = showing;
  if (!showing) {
    since_ = -1.0;
    return false;
  }
  // Something new on screen needs its own reaction time, whatever was showing before it.
  if (since_ < 0.0 || appeared) since_ = now;
  if (now - since_ < seconds_) return false;
  // Clearing the start makes a decision still showing wait the full reaction time again.
  since_ = -1.0;
  return true;
}

double Nights::LeaveFor(double now) {
  if (now < next_) return 0.0;
  // Wake at 07:00 whenever the night was noticed.
  const double wake = next_ + kLength;
  // Noticed at 54010, the first night (54000 to 82800) returns 28790; noticed after 82800 it is
  // used up and returns 0.
  next_ += 24.0 * 3600.0;
  return wake > now ? wake - now : 0.0;
}

namespace {
constexpr std::array<std::string_view, 3> kNames = {"eager", "idle", "casual"};
}

std::span<const std::string_view> SimPlayerNames() { return kNames; }

std::unique_ptr<SimPlayer> MakeSimPlayer(std::string_view name, std::uint64_t seed) {
  if (name == "eager") return MakeEagerPlayer();
  if (name == "idle") return MakeIdlePlayer();
  if (name == "casual") return MakeCasualPlayer(seed);
  return nullptr;
}

}  // namespace cw
