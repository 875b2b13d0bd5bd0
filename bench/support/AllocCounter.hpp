#pragma once
// Counts every global operator new of the process, so a benchmark can report allocations per
// iteration (the steady-state targets are zero).
#include <cstdint>

namespace benchsupport {
/// Number of global allocations made so far by any thread.
std::uint64_t AllocationCount();
/// While on, and the environment sets CW_ALLOC_TRACE=1, each allocation writes its call stack
/// (raw addresses, for addr2line) to stderr: turn it on around a measured loop to find the source
/// of a steady-state allocation.
void TraceAllocations(bool on);
}  // namespace benchsupport
