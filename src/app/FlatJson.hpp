#pragma once
// One line of JSON that is a single object of plain values (numbers, strings of printable ASCII
// without escapes, true, false, null), read in place without building a document. A script's
// action lines are all this simple, and a long script is read twice (checked, then played), so
// reading every line through the full JSON parser was most of a busy hour's CPU.
//
// Contract: the reader answers only when it is sure. Anything else (nesting, escapes, text beyond
// ASCII, an integer of 19 digits or more, a number past double's range, bad JSON of any kind) is
// refused, and the caller reads the line with nlohmann::json, whose reading of every accepted
// line this one matches: the same kinds, the same integers, the same doubles (correctly rounded,
// as strtod), the last of repeated keys. Allocates nothing.
#include <array>
#include <cstddef>
#include <string_view>

namespace cw {

struct FlatValue {
  enum class Kind { String, Integer, Number, Bool, Null, Other };
  Kind kind = Kind::Other;  // Other: a value the reader does not hold (an array, an object)
  std::string_view text;    // String: its characters
  long long integer = 0;    // Integer
  double number = 0.0;      // Number, and an Integer's value as a double
  bool boolean = false;     // Bool
  bool IsNumber() const { return kind == Kind::Integer || kind == Kind::Number; }
};

/// The members of one object, in the order read. Keys and strings point into the text read (or
/// into the document they were taken from), which must outlive the object.
class FlatObject {
 public:
  static constexpr std::size_t kMaxMembers = 16;
  /// The value of `key` (the last one when the key repeats), or null.
  const FlatValue* Find(std::string_view key) const;
  /// False when the object already holds kMaxMembers members.
  bool Add(std::string_view key, const FlatValue& value);
  std::size_t size() const { return size_; }
  void Clear() { size_ = 0; }
  /// The i-th member's key, in the order read (0 <= i < size()).
  std::string_view Key(std::size_t i) const { return keys_[i]; }

 private:
  // Only the first size_ members are ever read.
  std::array<std::string_view, kMaxMembers> keys_;
  std::array<FlatValue, kMaxMembers> values_;
  std::size_t size_ = 0;
};

/// Reads `text` (surrounding white space allowed) as one object of plain values. False, with
/// `out` unspecified, for anything else: other JSON or no JSON at all.
bool ReadFlatObject(std::string_view text, FlatObject& out);

}  // namespace cw
