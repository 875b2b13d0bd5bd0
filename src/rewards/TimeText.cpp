#include "rewards/TimeText.hpp"

#include <cstdio>

namespace cw {

std::string MinutesSeconds(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
  return text;
}

}  // namespace cw
