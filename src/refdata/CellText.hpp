#pragma once
// Cell text rules of the design tables: trimming and strict number parsing. Everything here is
// total: any byte sequence gives an answer, never undefined behaviour.
#include <cstdint>
#include <optional>
#include <string_view>

namespace cw::cell {

/// True for the white space that is trimmed from lines and cells: blank, tab, CR, LF, VT, FF.
constexpr bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

/// `text` without white space at both ends.
std::string_view Trim(std::string_view text);

/// A whole decimal 32-bit integer: optional sign, then digits only, no other characters.
/// Nothing when the text is not one or does not fit.
std::optional<std::int32_t> ParseInt(std::string_view text);

/// A whole decimal number with a point as separator and an optional exponent ("2", "-0.5",
/// "1.5e3"). Nothing when the text is not one or its value is not a finite float.
std::optional<float> ParseFloat(std::string_view text);

/// Letter-case-insensitive comparison of ASCII text.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace cw::cell
