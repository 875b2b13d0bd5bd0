#pragma once
// Counts every global operator new of the process, so a benchmark can report allocations per
// iteration (the steady-state targets are zero).
#include <cstdint>

namespace benchsupport {
/// Number of global allocations made so far by any thread.
std::uint64_t AllocationCount();
/// Number of requests SQLite's memory passed to the system heap so far (malloc and realloc),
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
/// The simulated eager player (Release: 0.0021): what is left is content the factory gains while
/// it is measured, each new parked car's copy (its template's nodes and components) until the
/// parking places are full, and each material's first peaks of units in the air.
constexpr double kSimEagerFrameAllocBudget = 0.005;
/// The simulated idle player (Release: 0.016): its measured hour holds its first parked cars,
/// whose templates load and whose copies are made then (a fixed number of events, so the rate
/// depends on the run's length).
constexpr double kSimIdleFrameAllocBudget = 0.03;
/// Fewer measured frames than this (ten minutes of play) give no rate worth checking: the
/// allocations left come in bursts around advertisements.
constexpr std::int64_t kBudgetMinFrames = 10 * 60 * 60;
/// While on, and the environment sets CW_ALLOC_TRACE=1, each allocation (SQLite's too) writes its call stack
/// (raw addresses, for addr2line) to stderr: turn it on around a measured loop to find the source
/// of a steady-state allocation.
void TraceAllocations(bool on);
}  // namespace benchsupport
