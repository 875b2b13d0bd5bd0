#pragma once
// Watches the game after every frame and keeps what a designer asks of a run: when each facility
// level and each car was reached, the stretches with nothing for the player to decide, and a
// timeline sampled once per simulated second (a row only when something changed).
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace cw {

class PlayerOps;

class MilestoneRecorder {
 public:
  /// Gaps are listed for this first stretch of the run (seconds).
  static constexpr double kGapWindow = 3600.0;

  /// Reads the facilities and parts once (after start-up) and reserves the timeline for `hours`.
  void Bind(double hours);
  /// After a frame in the game, at simulated time `now` (seconds since the run began), `dt` the
  /// frame's length.
  void AfterFrame(double now, const PlayerOps& ops, double dt = 1.0 / 60.0);
  /// The player left at `now` for `seconds`; the game is not running meanwhile.
  void Away(double now, double seconds);
  /// Closes open stretches at the end of the run.
  void Finish(double now);

  /// Flat milestone names ("first_build", "facility_1002_level_1", "car_1") with their times.
  const std::vector<std::pair<std::string, double>>& Milestones() const { return milestones_; }
  /// The longest stretch without a decision that began in the first hour, and when it began.
  double LongestGap() const { return longestGap_; }
  double LongestGapAt() const { return longestGapAt_; }
  /// Every stretch without a decision that began in the first hour: (start, length).
  const std::vector<std::pair<double, double>>& Gaps() const { return gaps_; }
  int Absences() const { return absences_; }
  /// Share of worker time spent holding a task, over the run and over its first hour (0 when
  /// there were no workers).
  double Utilisation() const { return crewSeconds_ > 0 ? busySeconds_ / crewSeconds_ : 0.0; }
  double FirstHourUtilisation() const { return crewSecondsHour_ > 0 ? busySecondsHour_ / crewSecondsHour_ : 0.0; }

  double AwaySeconds() const { return awaySeconds_; }

  /// Per hour of the run (index = whole hours since the start): operations the player made that
  /// the game accepted, and the longest stretch in the game between two of them (or from a return
  /// to the first) that began in that hour. Offers the player never takes therefore end no wait.
  const std::vector<int>& MovesPerHour() const { return movesPerHour_; }
  const std::vector<double>& LongestOwnWaitPerHour() const { return ownWaitPerHour_; }
  /// Advertisements shown per hour: interstitials, and rewarded ones by reward kind.
  const std::vector<int>& InterstitialsPerHour() const { return interstitialsPerHour_; }
  static constexpr std::size_t kRewardKinds = 8;
  const std::vector<std::array<int, kRewardKinds>>& RewardedPerHour() const { return rewardedPerHour_; }
  /// Worker seconds in the game (time away left out) on facility tasks, car tasks and none.
  double WorkerFacilitySeconds() const { return workerFacility_; }
  double WorkerCarSeconds() const { return workerCar_; }
  double WorkerIdleSeconds() const { return crewSeconds_ - workerFacility_ - workerCar_; }
  /// Seconds in the game with the metal or the glass point empty, and all seconds in the game.
  double MetalEmptySeconds() const { return metalEmpty_; }
  double GlassEmptySeconds() const { return glassEmpty_; }
  double InGameSeconds() const { return inGameSeconds_; }

  /// "t,in_game,decision,car_level,car_progress,parts_done,metal_stock,glass_stock,workers,
  /// workers_busy,metal_capacity,glass_capacity,workers_car,f1000,..."
  std::string TimelineCsv() const;
  /// Bytes the recorder itself holds for the report (the timeline grows with the run), so a
  /// memory check can leave them out.
  std::int64_t HeldBytes() const;
  /// The milestone part of summary.json.
  nlohmann::ordered_json MilestonesJson() const;

 private:
  void Mark(std::string name, double now);
  void Sample(double now, const PlayerOps& ops, bool inGame);
  void CloseGap(double now);
  std::size_t Hour(double t) const;
  void CloseOwnWait(double now);

  std::vector<int> buildIndex_;
  std::vector<int> levels_;
  int carShown_ = 0;  // car level last seen on show
  int lastCarLevel_ = 0;  // car level at the end of the last frame (0 before the first)
  bool anyBuilt_ = false;
  bool firstPart_ = false;
  std::vector<std::pair<std::string, double>> milestones_;

  bool gapOpen_ = false;
  double gapStart_ = 0.0;
  double longestGap_ = 0.0;
  double longestGapAt_ = 0.0;
  std::vector<std::pair<double, double>> gaps_;

  double busySeconds_ = 0.0, crewSeconds_ = 0.0, busySecondsHour_ = 0.0, crewSecondsHour_ = 0.0;
  int crew_ = 0, busy_ = 0;

  std::vector<int> movesPerHour_, interstitialsPerHour_;
  std::vector<double> ownWaitPerHour_;
  std::vector<std::array<int, kRewardKinds>> rewardedPerHour_;
  int lastTaps_ = 0, lastInterstitials_ = -1;
  std::array<int, kRewardKinds> lastRewards_{};
  bool ownWaitOpen_ = false;
  double ownWaitStart_ = 0.0;
  double workerFacility_ = 0.0, workerCar_ = 0.0;
  double metalEmpty_ = 0.0, glassEmpty_ = 0.0, inGameSeconds_ = 0.0;
  int carBusy_ = 0;

  int absences_ = 0;
  double awaySeconds_ = 0.0;

  int columns_ = 0;
  std::int64_t lastSecond_ = -1;
  std::vector<std::int32_t> row_;
  std::vector<std::int32_t> rows_;  // flat: columns_ values per row
  bool inGame_ = true;
};

}  // namespace cw
