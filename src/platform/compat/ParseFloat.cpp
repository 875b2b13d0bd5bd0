#include "platform/compat/ParseFloat.hpp"

#if defined(__EMSCRIPTEN__)
#include <cerrno>
#include <cstdlib>
#include <string>
#else
#include <charconv>
#include <system_error>
#endif

namespace eng::compat {

std::optional<float> ParseFloatExact(std::string_view text) {
  if (text.empty()) return std::nullopt;
#if defined(__EMSCRIPTEN__)
  // strtof skips leading blanks and needs a terminated string; from_chars does neither.
  const unsigned char first = static_cast<unsigned char>(text.front());
  if (first == ' ' || (first >= '\t' && first <= '\r')) return std::nullopt;
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const float value = std::strtof(copy.c_str(), &end);
  if (errno == ERANGE || end != copy.c_str() + copy.size()) return std::nullopt;
  return value;
#else
  float value = 0.0F;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
#endif
}

}  // namespace eng::compat
