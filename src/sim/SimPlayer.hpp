#pragma once
// A simulated player: decides, after each frame it is in the game, which of the player's
// operations to use, and when to put the phone away. Each kind is one small class in its own
// file; MakeSimPlayer knows them by name.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "sim/PlayerOps.hpp"

namespace cw {

/// Simulated seconds are counted from the start of the run; the run starts at 08:00 local time,
/// so the first night begins after 15 hours.
inline constexpr double kSimDayStartHour = 8.0;

class SimPlayer {
 public:
  virtual ~SimPlayer() = default;
  virtual std::string_view Name() const = 0;
  /// After every frame the player is in the game; `now` in simulated seconds.
  virtual void Update(double now, PlayerOps& ops) = 0;
  /// Asked after Update: seconds the player now leaves the game for (0 = stays).
  virtual double LeaveFor(double now) = 0;

 protected:
  /// What every player does once it looks at the screen: send a finished car off, start the
  /// next car part, and start the facility build with the lowest level (table order breaks ties).
  /// Returns true when anything was done.
  static bool TakeDecisions(PlayerOps& ops);
  /// Takes what the reward panel and the reward characters offer (the manager, the extra worker,
  /// the resource package) and collects offline earnings, `doubled` through the advertisement.
  static void TakeOfferedRewards(PlayerOps& ops, bool doubled);
};

/// Watches the advertisement that finishes the facility or car part under way at once, whenever
/// its button shows. When the service has none ready ("AD Is Not Ready") the player tries that
/// button again only after kRetrySeconds, as a person would.
class InstantCompletion {
 public:
  static constexpr double kRetrySeconds = 10.0;
  void Update(double now, PlayerOps& ops);

 private:
  std::array<double, 2> retryAt_{};  // CompleteBuild, CompleteAirPart
};

/// A decision is taken only once it has been on screen for the reaction time.
class Reaction {
 public:
  explicit Reaction(double seconds) : seconds_(seconds) {}
  /// True when what there is to decide (`showing`: one bit per kind, PlayerOps::Decisions) has
  /// been on screen for at least the reaction time, counted from the last kind that appeared.
  bool Due(double now, unsigned showing);

 private:
  double seconds_;
  double since_ = -1.0;
  unsigned last_ = 0;
};

/// Puts the phone away from 23:00 to 07:00 every night.
class Nights {
 public:
  /// Seconds to be away when `now` has reached the night, else 0.
  double LeaveFor(double now);
  static constexpr double kFirstNight = (23.0 - kSimDayStartHour) * 3600.0;
  static constexpr double kLength = 8.0 * 3600.0;

 private:
  double next_ = kFirstNight;
};

/// The player kinds by name ("eager", "idle", "casual"); nothing for an unknown name.
std::unique_ptr<SimPlayer> MakeSimPlayer(std::string_view name, std::uint64_t seed);
std::span<const std::string_view> SimPlayerNames();

// One factory per kind, each defined next to its class.
std::unique_ptr<SimPlayer> MakeEagerPlayer();
std::unique_ptr<SimPlayer> MakeIdlePlayer();
std::unique_ptr<SimPlayer> MakeCasualPlayer(std::uint64_t seed);

}  // namespace cw
