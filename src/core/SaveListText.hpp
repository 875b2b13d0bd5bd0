#pragma once
// The text form of a saved list of integers: {"target":[1001,1002]}, compact, as the save keys
// FACILITY_RECORD_LIST and CAR_RECORD_LIST hold it. Written without allocation into a kept
// buffer; read back from that form with any JSON white space between its tokens.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cw::savelist {

/// Starts `text` as an empty list's opening: {"target":[
void Begin(std::string& text);
/// Appends one element (with its comma when it is not the first).
template <class Int>
void Append(std::string& text, Int value) {
  if (text.back() != '[') text += ',';
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.append(digits, end);
}
/// Closes the list: ]}
void End(std::string& text);

/// The integers of a list text; false for anything that is not the wrapper object holding only
/// "target" with an array of integers (each within [min, max]). `out` is cleared first.
bool Parse(std::string_view text, std::int64_t min, std::int64_t max, std::vector<std::int64_t>& out);

}  // namespace cw::savelist
