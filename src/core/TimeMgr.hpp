#pragma once
// The wall-clock timestamp for everything that must survive the app being closed.
#include <cstdint>

#include "core/Singleton.hpp"

namespace cw {

class TimeMgr : public Singleton<TimeMgr> {
 public:
  /// Time since 1970-01-01 00:00:00 UTC: whole seconds when `bflag`, milliseconds otherwise. The
  /// elapsed time is a double rounded to the nearest integer, an exact half to the even one
  /// (1000.5 s -> 1000, 1001.5 s -> 1002), so a seconds stamp can be one ahead of truncation.
  static std::int64_t GetTimeStamp(bool bflag = true);
  /// The rounding rule on its own.
  static std::int64_t RoundHalfToEven(double value);
};

}  // namespace cw
