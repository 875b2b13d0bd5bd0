/*
 * Turns a count of whole seconds into display text, as a fixed clock format or as translated words
 * in the largest fitting unit.
 */
#include "rewards/TimeText.hpp"

#include <cstdio>

#include "platform/ui/Strings.hpp"

namespace cw {

std::string MinutesSeconds(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
  return text;
}

std::string HoursMinutes(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  // 3905 seconds give h = 1 and m = 305 / 60 = 5, padded to "05" below.
  const long long h = seconds / 3600, m = seconds % 3600 / 60;
  if (h > 0) {
    char minutes[8];
    std::snprintf(minutes, sizeof minutes, "%02lld", m);
    return eng::tr("time.hours_minutes", {{"hours", h}, {"minutes", std::string_view(minutes)}});
  }
  if (m > 0) return eng::tr("time.minutes", {{"count", m}});
  return eng::tr("time.seconds", {{"count", static_cast<long long>(seconds)}});
}

}  // namespace cw
