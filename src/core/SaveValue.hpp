#pragma once
// One value of the save store, as it is kept in the file and exported: an integer, a float or a
// text under a case-sensitive text key.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cw {

struct SaveValue {
  enum class Kind { Int, Float, Text };
  Kind kind = Kind::Int;
  std::int64_t i = 0;
  double f = 0.0;
  std::string s;
  bool operator==(const SaveValue&) const = default;
};

/// A value to store, its text only viewed (writes of a running game copy nothing).
struct SaveValueView {
  SaveValue::Kind kind = SaveValue::Kind::Int;
  std::int64_t i = 0;
  double f = 0.0;
  std::string_view s;
  static SaveValueView Of(const SaveValue& v) { return {v.kind, v.i, v.f, v.s}; }
};

/// Every key with its value, keys in sorted (byte) order.
using SaveEntries = std::vector<std::pair<std::string, SaveValue>>;

}  // namespace cw
