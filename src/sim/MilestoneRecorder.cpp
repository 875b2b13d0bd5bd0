/*
 * Watches the game once a frame and keeps what a run's report needs: first times of named events,
 * stretches without a decision, counts per hour, time totals and a timeline of rows. Bind comes
 * first, since it fixes the column layout and the starting levels that later frames are compared
 * with. AfterFrame counts the crew at its start because Sample, called at its end, writes those
 * counts into the row. Away and Finish close the stretches still open, which would otherwise go
 * unrecorded.
 */
#include "sim/MilestoneRecorder.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "economy/FacilityPointData.hpp"
#include "services/AdManager.hpp"
#include "sim/PlayerOps.hpp"
#include "workers/WorkerMgr.hpp"
#include "workers/WorkerAgent.hpp"

namespace cw {
namespace {
// Fixed columns before the facility levels.
constexpr int kFixedColumns = 13;

// The stock a refill sets: the point's capacity as the truck sees it.
int Capacity(const FacilityPointData* p) { return p ? p->RefillCount() : 0; }
}  // namespace

// Levels held at this moment are the baseline, so they give no milestones. The facility list's
// order becomes the order of the level columns and must not change afterwards.
void MilestoneRecorder::Bind(double hours) {
  const auto& facilities = FacilityMgr::Instance().FacilityDataList();
  buildIndex_.clear();
  levels_.clear();
  for (const FacilityData* f : facilities) {
    buildIndex_.push_back(f->BuildIndex());
    levels_.push_back(f->Level());
  }
  columns_ = kFixedColumns + static_cast<int>(facilities.size());
  row_.assign(static_cast<std::size_t>(columns_), 0);
  // Rows come at most once a second; reserving them keeps the run's memory flat.
  rows_.reserve(static_cast<std::size_t>(std::ceil(hours * 3600.0) + 2) * static_cast<std::size_t>(columns_) / 4);
  milestones_.reserve(256);
  gaps_.reserve(1024);
  // One slot per hour, sized now: nothing is allocated as the run goes on.
  const auto hourSlots = static_cast<std::size_t>(std::ceil(hours)) + 1;
  // A run of 2.5 hours gets 4 slots: three begun hours and one spare for a frame that lands on or
  // just past the end.
  movesPerHour_.assign(hourSlots, 0);
  interstitialsPerHour_.assign(hourSlots, 0);
  ownWaitPerHour_.assign(hourSlots, 0.0);
  rewardedPerHour_.assign(hourSlots, std::array<int, kRewardKinds>{});
}

// 7300 s falls in slot 2. Negative times go to slot 0 and late ones to the last slot. Before Bind
// it returns 0 although no slot exists, so callers test for empty vectors first.
std::size_t MilestoneRecorder::Hour(double t) const {
  const auto h = static_cast<std::size_t>(std::max(0.0, std::floor(t / 3600.0)));
  return std::min(h, movesPerHour_.empty() ? 0 : movesPerHour_.size() - 1);
}

// A wait belongs to the hour it began in, and only the longest of each hour is kept: one from 3500
// to 3800 s counts as 300 s in hour 0.
void MilestoneRecorder::CloseOwnWait(double now) {
  if (!ownWaitOpen_) return;
  ownWaitOpen_ = false;
  if (movesPerHour_.empty()) return;
  double& longest = ownWaitPerHour_[Hour(ownWaitStart_)];
  longest = std::max(longest, now - ownWaitStart_);
}

// The first time wins; marking a name again changes nothing. Times are rounded to hundredths, so
// 12.347 becomes 12.35.
void MilestoneRecorder::Mark(std::string name, double now) {
  for (const auto& [n, t] : milestones_)
    if (n == name) return;
  milestones_.emplace_back(std::move(name), std::round(now * 100.0) / 100.0);
}

void MilestoneRecorder::AfterFrame(double now, const PlayerOps& ops, double dt) {
  crew_ = 0;
  busy_ = 0;
  carBusy_ = 0;
  for (const auto& w : WorkerMgr::Instance().Workers()) {
    ++crew_;
    const WorkerTaskType task = w->TaskData().WorkerTaskType;
    // Busy workers include those on car tasks, which is why the facility share below is the
    // difference of the two.
    busy_ += task != WorkerTaskType::None ? 1 : 0;
    carBusy_ += task == WorkerTaskType::BuildCar ? 1 : 0;
  }
  busySeconds_ += busy_ * dt;
  crewSeconds_ += crew_ * dt;
  workerCar_ += carBusy_ * dt;
  workerFacility_ += (busy_ - carBusy_) * dt;
  inGameSeconds_ += dt;
  const FacilityMgr& points = FacilityMgr::Instance();
  // A point that does not exist does not count as empty.
  if (points.MetalFacility() && points.MetalFacility()->ResCount() <= 0) metalEmpty_ += dt;
  if (points.GlassFacility() && points.GlassFacility()->ResCount() <= 0) glassEmpty_ += dt;

  // The player's own moves and the waits between them; advertisements as they are shown.
  if (!movesPerHour_.empty()) {
    const std::size_t hour = Hour(now);
    if (!ownWaitOpen_) {
      ownWaitOpen_ = true;
      ownWaitStart_ = now;
    }
    // Taps is a running total, so the difference is this frame's moves. The wait ends and a new
    // one begins at the same instant, leaving no time between them.
    if (ops.Taps() > lastTaps_) {
      movesPerHour_[hour] += ops.Taps() - lastTaps_;
      lastTaps_ = ops.Taps();
      CloseOwnWait(now);
      ownWaitOpen_ = true;
      ownWaitStart_ = now;
    }
    const int shown = AdManager::Instance().InterstitialAdCount;
    // While the last count is negative, the reading only sets the baseline, and advertisements
    // shown earlier are not charged to this hour.
    if (lastInterstitials_ >= 0 && shown > lastInterstitials_) interstitialsPerHour_[hour] += shown - lastInterstitials_;
    lastInterstitials_ = shown;
    for (std::size_t k = 0; k < kRewardKinds && k < ops.RewardsTaken().size(); ++k) {
      rewardedPerHour_[hour][k] += ops.RewardsTaken()[k] - lastRewards_[k];
      lastRewards_[k] = ops.RewardsTaken()[k];
    }
  }
  // The same sums again, limited to the window in which CloseGap accepts gaps.
  if (now <= kGapWindow) {
    busySecondsHour_ += busy_ * dt;
    crewSecondsHour_ += crew_ * dt;
  }

  const auto& facilities = FacilityMgr::Instance().FacilityDataList();
  bool gained = false;
  for (std::size_t i = 0; i < facilities.size(); ++i) {
    const int level = facilities[i]->Level();
    if (level == levels_[i]) continue;
    // Only the level reached is marked: a jump from 1 to 3 within a frame gives level 3 and no
    // entry for level 2. A fall just moves the baseline.
    if (level > levels_[i]) {
      if (!anyBuilt_) Mark("first_build", now);
      anyBuilt_ = true;
      gained = true;
      Mark("facility_" + std::to_string(buildIndex_[i]) + "_level_" + std::to_string(level), now);
    }
    levels_[i] = level;
  }
  // Tested only in a frame where some level rose, which spares the scan in the others.
  if (gained && std::all_of(facilities.begin(), facilities.end(), [](const FacilityData* f) { return f->Level() >= f->MaxLevel(); }))
    Mark("all_max_level", now);
  const CarMgr& cars = CarMgr::Instance();
  if (!firstPart_) {
    for (const CarPartData* p : cars.CarPartDataList())
      if (p->State() == BuildingState::BuildOver) {
        firstPart_ = true;
        Mark("first_car_part", now);
        break;
      }
  }
  // A car completed and sent off within one frame is never seen on show: the level moving on
  // tells it was finished.
  const int level = cars.CarLevelKey();
  // Must run before lastCarLevel_ is overwritten below. If the level goes from 3 to 4 and car 3
  // was not seen on show, car_3 is marked now; carShown_ keeps a car already marked from being
  // handled twice.
  if (lastCarLevel_ > 0 && level > lastCarLevel_ && carShown_ != lastCarLevel_) {
    carShown_ = lastCarLevel_;
    Mark("car_" + std::to_string(carShown_), now);
  }
  lastCarLevel_ = level;
  if (ops.IsCarOnShow() && carShown_ != level) {
    carShown_ = level;
    Mark("car_" + std::to_string(carShown_), now);
  }

  // A gap runs from the first frame without a decision to the first frame that has one.
  const bool decision = ops.HasDecision();
  if (!decision && !gapOpen_) {
    gapOpen_ = true;
    gapStart_ = now;
  } else if (decision && gapOpen_) {
    CloseGap(now);
  }
  Sample(now, ops, true);
}

// The empty PlayerOps only fills the parameter: with inGame false, Sample does not ask it for a
// decision.
void MilestoneRecorder::Away(double now, double seconds) {
  ++absences_;
  awaySeconds_ += seconds;
  // Time away is not time spent waiting in the game: an open stretch ends when the phone goes down.
  CloseGap(now);
  CloseOwnWait(now);
  PlayerOps none;
  Sample(now, none, false);
}

void MilestoneRecorder::Finish(double now) {
  CloseGap(now);
  CloseOwnWait(now);
}

// The start decides whether a gap counts: one that begins inside the window keeps its full length
// even if it ends beyond it. The longest is compared unrounded, and of equal gaps the earlier
// stays.
void MilestoneRecorder::CloseGap(double now) {
  if (!gapOpen_) return;
  gapOpen_ = false;
  if (gapStart_ >= kGapWindow) return;
  const double length = now - gapStart_;
  gaps_.emplace_back(std::round(gapStart_ * 100.0) / 100.0, std::round(length * 100.0) / 100.0);
  if (length > longestGap_) {
    longestGap_ = length;
    longestGapAt_ = gapStart_;
  }
}

// Takes at most one sample per whole second, unless the player leaves or returns: after 12.3 a
// call at 12.9 is skipped, but an absence starting at 12.9 is sampled.
void MilestoneRecorder::Sample(double now, const PlayerOps& ops, bool inGame) {
  const auto second = static_cast<std::int64_t>(std::floor(now));
  if (second <= lastSecond_ && inGame == inGame_) return;
  inGame_ = inGame;
  lastSecond_ = second;
  const CarMgr& cars = CarMgr::Instance();
  const FacilityMgr& fm = FacilityMgr::Instance();
  int done = 0;
  for (const CarPartData* p : cars.CarPartDataList()) done += p->State() == BuildingState::BuildOver ? 1 : 0;
  row_[0] = static_cast<std::int32_t>(second);
  row_[1] = inGame ? 1 : 0;
  row_[2] = inGame && ops.HasDecision() ? 1 : 0;
  row_[3] = cars.CarLevelKey();
  // Rows hold integers, so progress is stored in thousandths: 0.4567 becomes 457, and TimelineCsv
  // prints 0.457.
  row_[4] = static_cast<std::int32_t>(std::lround(cars.GetBuildAllProgress() * 1000.0f));
  row_[5] = done;
  row_[6] = fm.MetalFacility() ? fm.MetalFacility()->ResCount() : 0;
  row_[7] = fm.GlassFacility() ? fm.GlassFacility()->ResCount() : 0;
  row_[8] = crew_;
  // The crew counts are still those of the last frame played, so the busy columns are set to 0 for
  // an absence.
  row_[9] = inGame ? busy_ : 0;
  row_[10] = Capacity(fm.MetalFacility());
  row_[11] = Capacity(fm.GlassFacility());
  row_[12] = inGame ? carBusy_ : 0;
  for (std::size_t i = 0; i < levels_.size(); ++i) row_[kFixedColumns + i] = fm.FacilityDataList()[i]->Level();
  const std::size_t n = rows_.size();
  const auto cols = static_cast<std::size_t>(columns_);
  // Only rows that differ from the previous one (apart from the time) are kept.
  if (n >= cols && std::equal(row_.begin() + 1, row_.end(), rows_.begin() + static_cast<std::ptrdiff_t>(n - cols + 1))) return;
  // Rows lie end to end in one flat vector, columns_ values each. A second without a row reads as
  // the last row before it.
  rows_.insert(rows_.end(), row_.begin(), row_.end());
}

// The header names, the row_ indexes in Sample and kFixedColumns must agree, so a new fixed column
// means changing all three, and column 4 here if it moves.
std::string MilestoneRecorder::TimelineCsv() const {
  std::string out =
      "t,in_game,decision,car_level,car_progress,parts_done,metal_stock,glass_stock,workers,workers_busy,metal_capacity,"
      "glass_capacity,workers_car";
  for (int index : buildIndex_) out += ",f" + std::to_string(index);
  out += '\n';
  const auto cols = static_cast<std::size_t>(columns_);
  char buf[32];
  // Without columns the loop does not start; a step of zero would never end.
  for (std::size_t r = 0; cols && r + cols <= rows_.size(); r += cols) {
    for (std::size_t c = 0; c < cols; ++c) {
      if (c) out += ',';
      if (c == 4) std::snprintf(buf, sizeof buf, "%.3f", rows_[r + c] / 1000.0);
      else std::snprintf(buf, sizeof buf, "%d", rows_[r + c]);
      out += buf;
    }
    out += '\n';
  }
  return out;
}

// An estimate from the elements in use, not the reserved space; the hourly slots are left out
// because their size is fixed by Bind.
std::int64_t MilestoneRecorder::HeldBytes() const {
  std::int64_t n = static_cast<std::int64_t>(rows_.size() * sizeof(std::int32_t) + gaps_.size() * sizeof(gaps_[0]));
  for (const auto& [name, t] : milestones_) n += static_cast<std::int64_t>(sizeof(milestones_[0]) + name.capacity());
  return n;
}

// The ordered object keeps the order in which the milestones were marked. Mark keeps names unique,
// so no entry overwrites another.
nlohmann::ordered_json MilestoneRecorder::MilestonesJson() const {
  nlohmann::ordered_json m = nlohmann::ordered_json::object();
  for (const auto& [name, t] : milestones_) m[name] = t;
  return m;
}

}  // namespace cw
