#include "platform/compat/FormatDouble.hpp"

#if defined(__EMSCRIPTEN__)
#include <cstdio>
#include <cstdlib>
#else
#include <charconv>
#endif

namespace eng::compat {

std::string_view FormatShortest(double value, char (&buf)[32]) {
#if defined(__EMSCRIPTEN__)
  // 17 significant digits always round-trip; fewer often do, and the first that does is shortest.
  int n = 0;
  for (int digits = 1; digits <= 17; ++digits) {
    n = std::snprintf(buf, sizeof buf, "%.*g", digits, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  return {buf, static_cast<std::size_t>(n > 0 ? n : 0)};
#else
  const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  return {buf, static_cast<std::size_t>(end - buf)};
#endif
}

}  // namespace eng::compat
