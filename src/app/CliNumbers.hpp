#pragma once
// Command-line checks for whole numbers: CLI11 reads "99999999999999999999" into a 64-bit option
// without complaint (as a double, saturated), so a frame count or seed beyond 64 bits would
// quietly become another number. These refuse any text that is not exactly a T.
#include <CLI/CLI.hpp>

#include <charconv>
#include <string>
#include <type_traits>

namespace cw {

/// Accepts decimal digits (a leading "-" for signed T) whose value fits T and is >= `min`.
template <class T>
CLI::Validator WholeNumber(T min = std::numeric_limits<T>::min()) {
  static_assert(std::is_integral_v<T>);
  return CLI::Validator(
      [min](std::string& text) -> std::string {
        T value{};
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        if (text.empty() || ec != std::errc() || ptr != end)
          return "Value " + text + " is not a whole number from " + std::to_string(min) + " to " + std::to_string(std::numeric_limits<T>::max());
        if (value < min) return "Value " + text + " is below " + std::to_string(min);
        return {};
      },
      "WHOLE");
}

}  // namespace cw
