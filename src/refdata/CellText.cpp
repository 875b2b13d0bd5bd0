/*
 * Strips white space from table cells, turns their text into an int or a float, and compares text
 * without regard to ASCII case. The functions share no state and do not call one another. Neither
 * parser trims, so a cell with blanks around its number must go through Trim first.
 */
#include "refdata/CellText.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/compat/ParseFloat.hpp"

namespace cw::cell {

std::string_view Trim(std::string_view text) {
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && IsSpace(text[b])) ++b;
  while (e > b && IsSpace(text[e - 1])) --e;
  // The result is a view into the caller's text and lives no longer than it; text of blanks only
  // ends with b == e and gives an empty view.
  return text.substr(b, e - b);
}

std::optional<std::int32_t> ParseInt(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // One sign only: "+-5" is not a number.
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  // from_chars takes a minus sign itself; anything else before the digits is refused.
  const std::string_view digits = (!text.empty() && text.front() == '-') ? text.substr(1) : text;
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character that is no digit, so "12a" leaves ptr before end;
  // 2147483648 does not fit and sets ec.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<float> ParseFloat(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  // Only plain decimal notation: no "inf", "nan" or hexadecimal forms.
  for (const char c : text) {
    const bool ok = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
    if (!ok) return std::nullopt;
  }
  // The loop above checks characters, not their order: "1-2" gets this far.
  const auto value = eng::compat::ParseFloatExact(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace cw::cell
