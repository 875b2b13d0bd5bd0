#pragma once
// The build queue of facilities or of car parts: the builds the player has committed to, the one
// under way first. Both kinds keep the same rules here:
// - a build is queued once; adding it again changes nothing (ScheduleChange is still sent);
// - the queue counts as full at `places` entries. Adding never enforces it: the player's
//   operations check IsFull before they offer a reservation, and a facility started while every
//   unit of the one before is promised joins a full queue;
// - when a build finishes it leaves, and the new head is asked to start (StartBuild(false)); a
//   head that may not start yet stays at the head and is asked again at the next finish;
// - every change is written at once (a reservation paid with an advertisement must survive a
//   kill) as the list of the builds' ids under the queue's key, and announced with ScheduleChange.
// `Build` needs `BuildStart StartBuild(bool isAddSchedule)`; its id comes from Spec::id.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "core/Send.hpp"
#include "economy/BuildRefusal.hpp"

namespace cw {

namespace build_queue {
/// Writes `ids` under `key` (the save store's list of int).
void SaveIds(std::string_view key, const std::vector<int>& ids);
/// The list under `key`; empty when absent.
std::vector<int> LoadIds(std::string_view key);
/// The error "<key>: <count> saved <what> dropped", when count > 0.
void ReportDropped(std::string_view key, std::size_t count, std::string_view what);
}  // namespace build_queue

template <class Build>
class BuildQueue {
 public:
  struct Spec {
    const char* saveKey;                // preference key of the id list
    int places;                         // length at which the queue counts as full (> 0)
    int (Build::*id)() const;           // the id saved for a build
    std::optional<SendType> headAsked;  // sent each time a new head was asked to start
  };

  explicit BuildQueue(Spec spec) : spec_(spec) {}

  const std::vector<Build*>& Entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  bool Contains(const Build* build) const { return std::find(entries_.begin(), entries_.end(), build) != entries_.end(); }
  bool IsFull() const { return static_cast<int>(entries_.size()) >= spec_.places; }

  /// Appends unless queued (then saves); ScheduleChange in either case.
  void Add(Build* build) {
    if (build && !Contains(build)) {
      entries_.push_back(build);
      Save();
    }
    Send::SendMsg(SendType::ScheduleChange);
  }

  /// Removes the build if queued; the new head, if any, is asked to start (its answer does not
  /// matter: a refused head waits) and `headAsked` sent; saved when removed; ScheduleChange last.
  void Remove(Build* build) {
    const auto it = std::find(entries_.begin(), entries_.end(), build);
    const bool removed = it != entries_.end();
    if (removed) entries_.erase(it);
    if (!entries_.empty()) {
      (void)entries_.front()->StartBuild(false);
      if (spec_.headAsked) Send::SendMsg(*spec_.headAsked);
    }
    if (removed) Save();
    Send::SendMsg(SendType::ScheduleChange);
  }

  /// A reservation the player has paid for. While `busy` (something is still under way) the build
  /// joins the queue; otherwise it starts at once, as the window's button would, and joins the
  /// queue only when it may not start. True when it started.
  bool Reserve(Build& build, bool busy) {
    if (!busy && build.StartBuild(true)) return true;
    Add(&build);
    return false;
  }

  /// Empties the queue; nothing is saved or announced.
  void Clear() { entries_.clear(); }

  /// Writes the id list.
  void Save() const {
    ids_.clear();
    for (const Build* build : entries_) ids_.push_back((build->*spec_.id)());
    build_queue::SaveIds(spec_.saveKey, ids_);
  }

  /// Rebuilds the queue from the saved list, in saved order. The list comes from outside the
  /// process, so it keeps at most what the rules allow and reports once per cause what it
  /// dropped, however long the list: ids that `find` (id → Build*, null when there is none)
  /// knows nothing of (`noBuild`, e.g. "ids of no facility"), builds that `done` says are
  /// finished (`doneWhat`), repeated ids, and entries beyond the queue's places.
  template <class Find, class Done>
  void Restore(Find find, std::string_view noBuild, Done done, std::string_view doneWhat) {
    std::size_t unknown = 0, finished = 0, repeated = 0, beyond = 0;
    for (const int id : build_queue::LoadIds(spec_.saveKey)) {
      Build* build = find(id);
      if (!build) ++unknown;
      else if (done(*build)) ++finished;
      else if (Contains(build)) ++repeated;
      else if (IsFull()) ++beyond;
      else entries_.push_back(build);
    }
    build_queue::ReportDropped(spec_.saveKey, unknown, noBuild);
    build_queue::ReportDropped(spec_.saveKey, finished, doneWhat);
    build_queue::ReportDropped(spec_.saveKey, repeated, "repeated ids");
    build_queue::ReportDropped(spec_.saveKey, beyond, "entries beyond the queue's places");
  }

 private:
  Spec spec_;
  std::vector<Build*> entries_;
  mutable std::vector<int> ids_;  // Save's scratch list, kept so a save allocates no list
};

}  // namespace cw
