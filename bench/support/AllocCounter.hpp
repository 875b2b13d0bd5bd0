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
/// regression shows in the run instead of only in a counter. They sit above today's figures
/// (site 0.0034, sim eager 0.047: reward windows and operations not yet reworked) by the spread
/// between runs; lower them as those go.
constexpr double kSiteFrameAllocBudget = 0.01;
constexpr double kSimFrameAllocBudget = 0.1;
/// Fewer measured frames than this (ten minutes of play) give no rate worth checking: the
/// allocations left come in bursts around advertisements.
constexpr std::int64_t kBudgetMinFrames = 10 * 60 * 60;
/// While on, and the environment sets CW_ALLOC_TRACE=1, each allocation (SQLite's too) writes its call stack
/// (raw addresses, for addr2line) to stderr: turn it on around a measured loop to find the source
/// of a steady-state allocation.
void TraceAllocations(bool on);
}  // namespace benchsupport
