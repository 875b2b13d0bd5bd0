/*
 * Reads one flat JSON object in a single forward pass, without backtracking. ReadFlatObject makes
 * a Reader over the text; its Object method alternates keys and values and stores each pair in the
 * caller's FlatObject, whose views point into that same text. The first thing the Reader does not
 * accept makes every level return false, and members stored up to then stay in the output, so a
 * caller must not use it after a refusal.
 */
#include "app/FlatJson.hpp"

#include <optional>

#include "platform/compat/ParseFloat.hpp"

namespace cw {

// Searches from the back, so {"a":1,"a":2} gives 2 for "a".
const FlatValue* FlatObject::Find(std::string_view key) const {
  for (std::size_t i = size_; i-- > 0;)
    if (keys_[i] == key) return &values_[i];
  return nullptr;
}

// Does not look for an equal key: a repeated one takes a slot of its own and counts towards
// kMaxMembers.
bool FlatObject::Add(std::string_view key, const FlatValue& value) {
  if (size_ == kMaxMembers) return false;
  keys_[size_] = key;
  values_[size_] = value;
  ++size_;
  return true;
}

namespace {

// Past 18 digits an integer may not fit a long long: nlohmann then makes it unsigned or a double.
constexpr int kMaxIntegerDigits = 18;

// A cursor over the text. i_ never passes the end of s_, which keeps the substr calls from
// throwing.
class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  bool Object(FlatObject& out) {
    out.Clear();
    if (!Eat('{')) return false;
    if (Eat('}')) return AtEnd();
    for (;;) {
      std::string_view key;
      FlatValue value;
      SkipSpace();
      // After a comma a key must follow, so a trailing comma as in {"a":1,} is refused here.
      if (!String(key) || !Eat(':') || !Value(value) || !out.Add(key, value)) return false;
      if (Eat('}')) return AtEnd();
      if (!Eat(',')) return false;
    }
  }

 private:
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  bool More() const { return i_ < s_.size(); }
  void SkipSpace() {
    while (More() && IsSpace(s_[i_])) ++i_;
  }
  // On a mismatch only white space is consumed, so the caller can try another character at the
  // same place, as Object does with '}' and then ','.
  bool Eat(char c) {
    SkipSpace();
    if (!More() || s_[i_] != c) return false;
    ++i_;
    return true;
  }
  bool AtEnd() {
    SkipSpace();
    return !More();
  }
  // Printable ASCII only: an escape or a byte past 0x7F is the full parser's to judge.
  bool String(std::string_view& out) {
    // Does not skip white space; callers do that first.
    if (!More() || s_[i_] != '"') return false;
    const std::size_t start = ++i_;
    for (; More(); ++i_) {
      const auto c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') {
        out = s_.substr(start, i_ - start);
        ++i_;
        return true;
      }
      if (c < 0x20 || c >= 0x7F || c == '\\') return false;
    }
    return false;
  }
  // Does not check what follows the word: "truex" passes here and fails in Object, which finds
  // neither '}' nor ','.
  bool Literal(std::string_view word) {
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }
  bool Digits() {
    if (!More() || !IsDigit(s_[i_])) return false;
    while (More() && IsDigit(s_[i_])) ++i_;
    return true;
  }
  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  bool Number(FlatValue& v) {
    // Value has already seen a '-' or a digit here, so reading s_[i_] is within the text.
    const std::size_t start = i_;
    const bool negative = s_[i_] == '-';
    if (negative) ++i_;
    const std::size_t first = i_;
    // A leading zero stands alone: for "012" the number ends after the 0, and Object then refuses
    // the 1.
    if (More() && s_[i_] == '0') ++i_;
    else if (!Digits()) return false;
    const std::size_t intEnd = i_;
    bool integer = true;
    if (More() && s_[i_] == '.') {
      ++i_;
      if (!Digits()) return false;
      integer = false;
    }
    if (More() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (More() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (!Digits()) return false;
      integer = false;
    }
    if (integer) {
      // The sign is not counted. The largest value let through, 999999999999999999, is below the
      // long long limit of about 9.22e18, so the loop below cannot overflow.
      if (intEnd - first > kMaxIntegerDigits) return false;
      long long value = 0;
      for (std::size_t k = first; k < intEnd; ++k) value = value * 10 + (s_[k] - '0');
      v.kind = FlatValue::Kind::Integer;
      v.integer = negative ? -value : value;
      v.number = static_cast<double>(v.integer);
      return true;
    }
    // Rounded correctly and never by the locale; out of range (strtod's inf or 0) is refused.
    const std::optional<double> number = eng::compat::ParseDoubleExact(s_.substr(start, i_ - start));
    if (!number) return false;
    v.number = *number;
    v.kind = FlatValue::Kind::Number;
    return true;
  }
  // The first character decides the kind, which is set before the value is read; it means nothing
  // if the read then fails.
  bool Value(FlatValue& v) {
    SkipSpace();
    if (!More()) return false;
    switch (s_[i_]) {
      case '"': v.kind = FlatValue::Kind::String; return String(v.text);
      case 't': v.kind = FlatValue::Kind::Bool; v.boolean = true; return Literal("true");
      case 'f': v.kind = FlatValue::Kind::Bool; v.boolean = false; return Literal("false");
      case 'n': v.kind = FlatValue::Kind::Null; return Literal("null");
      default: return (s_[i_] == '-' || IsDigit(s_[i_])) && Number(v);
    }
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

bool ReadFlatObject(std::string_view text, FlatObject& out) { return Reader(text).Object(out); }

}  // namespace cw
