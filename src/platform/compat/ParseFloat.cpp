#include "platform/compat/ParseFloat.hpp"

#if defined(__EMSCRIPTEN__)
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <type_traits>
#else
#include <charconv>
#include <system_error>
#endif

namespace eng::compat {

namespace {

// One body for both widths: strtof and strtod differ only in their name.
template <typename T>
std::optional<T> ParseExact(std::string_view text) {
  if (text.empty()) return std::nullopt;
#if defined(__EMSCRIPTEN__)
  // strtod skips leading blanks and needs a terminated string; from_chars does neither.
  const unsigned char first = static_cast<unsigned char>(text.front());
  if (first == ' ' || (first >= '\t' && first <= '\r')) return std::nullopt;
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  T value;
  if constexpr (std::is_same_v<T, float>) value = std::strtof(copy.c_str(), &end);
  else value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  // musl says ERANGE for a subnormal result too; from_chars refuses only what became 0 or inf.
  if (errno == ERANGE && (value == T{0} || std::isinf(value))) return std::nullopt;
  return value;
#else
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
#endif
}

}  // namespace

std::optional<float> ParseFloatExact(std::string_view text) { return ParseExact<float>(text); }

std::optional<double> ParseDoubleExact(std::string_view text) { return ParseExact<double>(text); }

}  // namespace eng::compat
