#include "core/TimeMgr.hpp"

#include <cmath>

#include "platform/time/Time.hpp"

namespace cw {

std::int64_t TimeMgr::RoundHalfToEven(double value) {
  // Explicit rather than nearbyint, which would depend on the floating-point rounding mode.
  const double lower = std::floor(value);
  const double diff = value - lower;
  auto result = static_cast<std::int64_t>(lower);
  if (diff > 0.5 || (diff == 0.5 && (result % 2 != 0))) ++result;
  return result;
}

std::int64_t TimeMgr::GetTimeStamp(bool bflag) {
  const double seconds = eng::WallClock::NowSeconds();
  return RoundHalfToEven(bflag ? seconds : seconds * 1000.0);
}

}  // namespace cw
