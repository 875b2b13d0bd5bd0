#pragma once
// Exact text-to-float and text-to-double parsing on every platform. The desktop uses std::from_chars; emscripten's
// libc++ has no floating-point from_chars, so the web build goes through strtof with the same
// refusals.
#include <optional>
#include <string_view>

namespace eng::compat {

/// The float written in `text`, in the "C" locale's decimal or exponent notation (what strtof
/// and from_chars(general) accept). Nothing when `text` is empty, has anything left after the
/// number (leading blanks included), or the value is out of float range (it would be infinite, or
/// zero from a number that is not; subnormal values are read).
/// Infinity, NaN and hexadecimal forms are for the caller to refuse before.
std::optional<float> ParseFloatExact(std::string_view text);

/// The same for a double: the value rounded correctly, nothing when out of double range.
std::optional<double> ParseDoubleExact(std::string_view text);

}  // namespace eng::compat
