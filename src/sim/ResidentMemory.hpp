#pragma once
// The process's memory as the kernel counts it (Linux /proc; 0 where it cannot be read).
#include <cstdint>

namespace cw {
/// Resident set size now, in bytes.
std::int64_t ResidentBytes();
/// Highest resident set size so far (VmHWM), in bytes.
std::int64_t PeakResidentBytes();
}  // namespace cw
