#pragma once
// The reward screens' time format "mm:ss": two-digit minutes, a colon, two-digit whole seconds.
#include <cstdint>
#include <string>

namespace cw {

/// `seconds` (fraction dropped by the caller; negative reads as 0) as "mm:ss"; minutes past 99
/// keep all their digits.
std::string MinutesSeconds(std::int64_t seconds);
/// A long span in a player's words: "3 h 05 min", "12 min", "45 s" (negative reads as 0 s).
std::string HoursMinutes(std::int64_t seconds);

}  // namespace cw
