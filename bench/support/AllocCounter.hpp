#pragma once
// Counts every global operator new of the game's thread (the process's first), so a benchmark can
// report allocations per iteration (the steady-state targets are zero). Other threads (the save
// store's log copier) are not frames and are not counted.
#include <cstdint>

namespace benchsupport {
/// Number of global allocations made so far on the game's thread.
std::uint64_t AllocationCount();
/// Number of requests SQLite's memory passed to the system heap so far (malloc and realloc) on
/// the game's thread,
/// counted from the benchmark's start: SQLite does not use operator new. The counting wrapper is
/// installed before the save store puts its pool (core/SqliteMemory.hpp) on top of it, so it sees
/// exactly the blocks the pool cannot serve from its free lists.
std::uint64_t SqliteAllocationCount();
/// Steady-frame allocation budgets, per frame: a benchmark above its budget reports an error, so a
/// regression shows in the run instead of only in a counter.
/// The busy site allocates nothing at all over its five measured minutes, from operator new or
/// from SQLite's pool.
constexpr double kSiteFrameAllocBudget = 0.0;
/// SQLite's requests to the system heap once warm, in every benchmark (its pool serves them all).
constexpr double kSqliteFrameAllocBudget = 0.0;
/// The simulated players, eager and idle, once four hours of play have grown the crew to its full
/// size and filled the parking places: nothing at all (the parked cars' copies are made at
/// start-up, ParkViewMgr::Init). Before that, each material's first peaks of units in the air are
/// content the factory gains, not steady frames.
constexpr double kSimFrameAllocBudget = 0.0;
/// Fewer measured frames than this (ten minutes of play) give no rate worth checking: the
/// allocations left come in bursts around advertisements.
constexpr std::int64_t kBudgetMinFrames = 10 * 60 * 60;
/// While on, and the environment sets CW_ALLOC_TRACE=1, each allocation (SQLite's too) writes its call stack
/// (raw addresses, for addr2line) to stderr: turn it on around a measured loop to find the source
/// of a steady-state allocation.
void TraceAllocations(bool on);
}  // namespace benchsupport
