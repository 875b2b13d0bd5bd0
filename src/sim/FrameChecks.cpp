/*
 * Tests the managers' public state against fixed rules and returns the first violation met, or
 * nothing when all hold. Check goes through facilities, car parts, crew, car level and queues in
 * that order, so an early return leaves the later trackers as the frame before left them. The
 * stall rules share one method: each build or worker has a key, and its clock restarts in the
 * frame the key changes. CheckMaterial keeps no state and only weighs the ledger's totals against
 * the crew's open tasks. Bind needs the managers' records to exist; Check calls it on first use.
 */
#include "sim/FrameChecks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "economy/FacilityPointData.hpp"
#include "platform/scene/Node.hpp"
#include "sim/MaterialLedger.hpp"
#include "workers/WorkerMgr.hpp"
#include "workers/WorkerAgent.hpp"

namespace cw {
namespace {

// Two decimals are enough for a report; snprintf cuts longer text at the buffer's end.
std::string Point(const glm::vec3& p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z));
  return buf;
}

// The facilities under construction, for reports about material.
std::string Building() {
  // Everything neither locked nor finished counts as under construction. The level named is the
  // one being built towards, so a facility at level 2 reads "to level 3".
  std::string out;
  for (const FacilityData* f : FacilityMgr::Instance().FacilityDataList())
    if (f->State() != BuildingState::Lock && f->State() != BuildingState::BuildOver)
      out += (out.empty() ? "" : ", ") + std::to_string(f->BuildIndex()) + " " + std::string(EnumName(f->Type())) + " to level " +
             std::to_string(f->Level() + 1) + " (" + std::string(EnumName(f->State())) + ")";
  return out.empty() ? "no facility under construction" : "under construction: " + out;
}

std::string Describe(const BuildData& r) {
  return "cost " + std::to_string(r.CostCount()) + ", delivered " + std::to_string(r.BuildCount()) + ", promised " +
         std::to_string(r.TaskCount()) + ", left " + std::to_string(r.TaskLeftCount());
}

// Reports the first rule broken by the first bad record. The name comes in as a function so that
// its text is put together only on failure.
std::optional<Violation> CheckRecords(const IBuildData& build, const std::string& (*name)(const IBuildData&, std::string&)) {
  for (const auto& [type, record] : build.BuildDataDic()) {
    const BuildData& r = *record;
    // Left is what is neither delivered nor promised: cost 10, delivered 4, promised 3 leaves 3.
    // Promising more than is needed stops at 0: with 8 promised the sum is -2 and 0 is expected.
    const int expectLeft = std::max(0, r.CostCount() - r.BuildCount() - r.TaskCount());
    const char* rule = nullptr;
    if (r.TaskLeftCount() != expectLeft) rule = "requirement.left";
    else if (r.BuildCount() < 0 || r.BuildCount() > r.CostCount()) rule = "requirement.delivered";
    else if (r.TaskCount() < 0) rule = "requirement.promised";
    if (rule) {
      std::string who;
      return Violation{rule, name(build, who) + " " + std::string(EnumName(type)) + ": " + Describe(r)};
    }
  }
  return std::nullopt;
}

// The cast is unchecked, so this may only be handed records of facilities. It returns the caller's
// own string, which must outlive the use of the result.
const std::string& FacilityName(const IBuildData& b, std::string& out) {
  const auto& f = static_cast<const FacilityData&>(b);
  out = "facility " + std::to_string(f.BuildIndex()) + " (level " + std::to_string(f.Level()) + ", " +
        std::string(EnumName(f.State())) + ")";
  return out;
}

// The counterpart for car parts, with the same unchecked cast: pass it only with a CarPartData.
const std::string& PartName(const IBuildData& b, std::string& out) {
  const auto& p = static_cast<const CarPartData&>(b);
  out = "car part " + std::to_string(p.CarIndex()) + " (" + std::string(EnumName(p.State())) + ")";
  return out;
}

// A build without any records counts as fully delivered.
bool AllDelivered(const IBuildData& build) {
  for (const auto& [type, record] : build.BuildDataDic())
    if (!record->IsBuildComplete()) return false;
  return true;
}

std::int64_t RefillAmount(const FacilityPointData& p) { return p.RefillCount(); }

// Compares pointers, so a duplicate is the same object queued twice. Checking every pair needs no
// extra storage and is cheap for queues this short.
template <class T>
bool HasDuplicates(const std::vector<T*>& list) {
  for (std::size_t i = 0; i < list.size(); ++i)
    for (std::size_t j = i + 1; j < list.size(); ++j)
      if (list[i] == list[j]) return true;
  return false;
}

}  // namespace

// Tracker i belongs to entry i of the manager's list, so both lists must keep their length and
// order from here on. Binding again forgets all clocks and stock readings.
void FrameChecks::Bind() {
  facilities_.assign(FacilityMgr::Instance().FacilityDataList().size(), Tracker{});
  parts_.assign(CarMgr::Instance().CarPartDataList().size(), Tracker{});
  // Room for a crew of any size the tables allow, so a growing crew costs no allocation.
  workers_.assign(64, Tracker{});
  stock_[0] = stock_[1] = Stock{};
  bound_ = true;
}

std::optional<Violation> FrameChecks::Check(double gameTime, double dt, int materialGrants) {
  if (!bound_) Bind();
  const FacilityMgr& fm = FacilityMgr::Instance();
  const CarMgr& cm = CarMgr::Instance();
  // With dt 0.05 the slack is 0.100001 s: a stall first seen at 10.00 passes at 10.05 and 10.10
  // and is reported at 10.15. The small constant absorbs rounding in the clock.
  const double slack = kSlackFrames * dt + 1e-6;

  int collecting = 0;
  const auto& facilities = fm.FacilityDataList();
  for (std::size_t i = 0; i < facilities.size(); ++i) {
    const FacilityData& f = *facilities[i];
    std::string who;
    if (auto v = CheckRecords(f, FacilityName)) return v;
    if (f.Level() < 0 || f.Level() > f.MaxLevel())
      return Violation{"level.range", FacilityName(f, who) + ": max level " + std::to_string(f.MaxLevel())};
    if (f.State() == BuildingState::Lock && f.Level() != 0) return Violation{"level.locked", FacilityName(f, who)};
    // A facility in Building whose tasks are all complete no longer counts, so the next one may
    // collect beside it.
    if (f.State() == BuildingState::Building && !f.IsAllTaskComplete()) ++collecting;

    if (const auto* point = dynamic_cast<const FacilityPointData*>(&f)) {
      // Stock only rises by a refill, to exactly the refill amount, or by a granted reward; it
      // stays within the refill amount until a reward lifts it.
      Stock& st = stock_[point == fm.MetalFacility() ? 0 : 1];
      const int now = point->ResCount();
      const std::int64_t full = RefillAmount(*point);
      // A refill in the frame the point gains a level brings the amount of the level it had.
      const std::int64_t fullBefore = st.lastLevel >= 0 ? point->RefillCountAt(st.lastLevel) : full;
      if (now < 0) return Violation{"stock.range", FacilityName(f, who) + ": stock " + std::to_string(now)};
      // Example: last stock 3, refill amount 20, amount at the former level 15. A rise to 20 or 15
      // passes as a refill; a rise to 18 needs a reward.
      if (st.last >= 0 && now > st.last && now != full && now != fullBefore) {
        // materialGrants is a running total, so uses are summed over the run and kept per point.
        // With 3 grants and 2 used, one more such rise passes and the next is reported. A reward
        // that happens to land on a refill amount uses none.
        if (st.grantsUsed >= materialGrants)
          return Violation{"stock.range", FacilityName(f, who) + ": stock rose from " + std::to_string(st.last) + " to " +
                                              std::to_string(now) + " (refill amount " + std::to_string(full) + ") without a reward"};
        ++st.grantsUsed;
      }
      // The first reading has nothing to compare with, so only the capacity can be tested, and
      // only if no reward has been granted yet.
      if (st.last < 0 && now > full && materialGrants == 0)
        return Violation{"stock.range", FacilityName(f, who) + ": stock " + std::to_string(now) + ", capacity " + std::to_string(full)};
      // Reached only when the stock passed, so after a violation the next call still compares with
      // the last good reading.
      st.last = now;
      st.lastLevel = point->Level();
    }

    // Progress: a build with everything delivered leaves Building at once, and its timer ends on time.
    Tracker& t = facilities_[i];
    const int state = static_cast<int>(f.State());
    const bool stalledCollect = f.State() == BuildingState::Building && AllDelivered(f);
    // A build with everything delivered gets a key of its own. Its clock then starts when the last
    // unit arrives, not when collecting began.
    const int key = stalledCollect ? 100 : state;
    if (key != t.state) {
      t.state = key;
      t.since = gameTime;
    }
    if (stalledCollect && gameTime - t.since > slack)
      return Violation{"progress.build", FacilityName(f, who) + ": all material delivered " + std::to_string(gameTime - t.since) +
                                             " s ago, still collecting"};
    // Time counts from the first frame seen in this state, so a timer already running at Bind is
    // allowed its full length again.
    if (f.State() == BuildingState::WaitBuildOver && gameTime - t.since > FacilityData::CREATE_TIME + slack)
      return Violation{"progress.timer", FacilityName(f, who) + ": construction timer running for " +
                                             std::to_string(gameTime - t.since) + " s"};
  }
  // The scan is complete at this point, so the count covers every facility.
  if (collecting > 1)
    return Violation{"queue.collecting", std::to_string(collecting) + " facilities hand out material at once"};

  // Parts follow the facilities' stall rule with the same key, but have no timer rule here.
  const auto& parts = cm.CarPartDataList();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const CarPartData& p = *parts[i];
    std::string who;
    if (auto v = CheckRecords(p, PartName)) return v;
    Tracker& t = parts_[i];
    const bool stalled = p.State() == BuildingState::Building && AllDelivered(p);
    const int key = stalled ? 100 : static_cast<int>(p.State());
    if (key != t.state) {
      t.state = key;
      t.since = gameTime;
    }
    if (stalled && gameTime - t.since > slack)
      return Violation{"progress.build", PartName(p, who) + ": all material delivered, still collecting"};
  }
  // Progress: a worker with a task changes state at least once a minute.
  const auto& crew = WorkerMgr::Instance().Workers();
  // Growing keeps the clocks of the workers already tracked; new entries start unset.
  if (workers_.size() < crew.size()) workers_.resize(crew.size());
  for (std::size_t i = 0; i < crew.size(); ++i) {
    const WorkerAgent& w = *crew[i];
    Tracker& t = workers_[i];
    const bool busy = w.TaskData().WorkerTaskType != WorkerTaskType::None;
    // Idle workers share one key, which differs from a fresh tracker's -1, so the first frame sets
    // the clock either way. A worker who gets a new task while staying in the same state keeps the
    // old clock running.
    const int key = busy ? static_cast<int>(w.State()) : -2;
    if (key != t.state) {
      t.state = key;
      t.since = gameTime;
    }
    if (busy && gameTime - t.since > kWorkerStallSeconds) {
      // Who stands nearest the spot it cannot reach: usually the reason.
      std::string near;
      // The search runs only for a report, so its cost and its strings do not touch a passing
      // frame.
      float best = 1e9f;
      for (std::size_t j = 0; j < crew.size(); ++j) {
        if (j == i || !crew[j]->Body().HasNode()) continue;
        // Distance is taken on the ground plane, x and z, from the stalled worker's target and not
        // from where it stands. The worker itself and any without a node are left out.
        const glm::vec3 d = crew[j]->Body().Position() - w.TargetPos();
        const float dist = std::sqrt(d.x * d.x + d.z * d.z);
        if (dist < best) {
          best = dist;
          near = "; nearest to that spot: worker " + std::to_string(j) + " (" + std::string(EnumName(crew[j]->State())) + ") at " +
                 Point(crew[j]->Body().Position());
        }
      }
      return Violation{"progress.worker", "worker " + std::to_string(i) + " in state " + std::string(EnumName(w.State())) + " for " +
                                              std::to_string(gameTime - t.since) + " s with a " +
                                              std::string(EnumName(w.TaskData().WorkerTaskType)) + " task, at " +
                                              (w.Body().HasNode() ? Point(w.Body().Position()) : std::string("?")) + ", heading for " +
                                              Point(w.TargetPos()) + near};
    }
  }

  if (cm.CarLevelKey() < 1) return Violation{"level.car", "car level " + std::to_string(cm.CarLevelKey())};

  // Two entries at most, except that a facility started directly once every unit of the one
  // collecting is promised joins the queue behind them: entries past the second are under way.
  const auto& fq = fm.ScheduleList();
  bool queueOk = !HasDuplicates(fq);
  // A queue within the limit skips this loop, leaving only the duplicate test to decide.
  for (std::size_t i = FacilityMgr::MAX_SCHEDULE; i < fq.size(); ++i)
    queueOk = queueOk && (fq[i]->State() == BuildingState::Building || fq[i]->State() == BuildingState::WaitBuildOver);
  if (!queueOk) return Violation{"queue.facility", "facility queue holds " + std::to_string(fq.size()) + " entries"};
  const auto& cq = cm.ScheduleList();
  // The car queue has no exception for entries under way: the limit is strict.
  if (static_cast<int>(cq.size()) > CarMgr::MAX_SCHEDULE || HasDuplicates(cq))
    return Violation{"queue.car", "car-part queue holds " + std::to_string(cq.size()) + " entries"};
  return std::nullopt;
}

std::optional<Violation> FrameChecks::CheckMaterial(const MaterialLedger& ledger) {
  const std::int64_t taken = ledger.Taken(), credits = ledger.DeviceInputCredits();
  const std::int64_t delivered = ledger.Delivered();
  // Credited units count twice, so they widen the limit: with 50 taken and 2 credited, 52
  // delivered passes and 53 does not.
  if (delivered > taken + credits)
    return Violation{"conservation.delivered", std::to_string(delivered) + " units delivered, only " + std::to_string(taken) +
                                                   " taken from the resource points; " + Building()};
  // An upper bound, since a task counts at its full size even before its units are picked up.
  // Example: 50 taken, 40 delivered and 3 dropped leave 7 to explain; open tasks of 7 pass, of 5
  // do not.
  const std::int64_t open = MaterialLedger::UnitsInOpenTasks();
  // A unit a device counted for free lets at most one promised unit arrive where it is no longer
  // needed, so the credits cancel out here.
  if (taken - delivered - ledger.Dropped() > open)
    return Violation{"conservation.lost", std::to_string(taken - delivered - ledger.Dropped()) +
                                              " units taken and not delivered, open tasks hold " + std::to_string(open) + "; " +
                                              Building()};
  return std::nullopt;
}

}  // namespace cw
