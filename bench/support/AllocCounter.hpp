#pragma once
// Counts every global operator new of the process, so a benchmark can report allocations per
// iteration (the steady-state targets are zero).
#include <cstdint>

namespace benchsupport {
/// Number of global allocations made so far by any thread.
std::uint64_t AllocationCount();
}  // namespace benchsupport
