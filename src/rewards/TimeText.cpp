#include "rewards/TimeText.hpp"

#include <cstdio>

namespace cw {

std::string MinutesSeconds(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
  return text;
}

std::string HoursMinutes(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char text[48];
  const long long h = seconds / 3600, m = seconds % 3600 / 60;
  if (h > 0)
    std::snprintf(text, sizeof text, "%lld h %02lld min", h, m);
  else if (m > 0)
    std::snprintf(text, sizeof text, "%lld min", m);
  else
    std::snprintf(text, sizeof text, "%lld s", static_cast<long long>(seconds));
  return text;
}

}  // namespace cw
