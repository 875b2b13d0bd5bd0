/*
 * Writes the fixed text around a saved integer list and reads it back with a small forward-only
 * cursor. Parse demands the tokens in one exact order and rejects everything else, so extra keys
 * or trailing text fail.
 */
#include "core/SaveListText.hpp"

namespace cw::savelist {

void Begin(std::string& text) { text.assign("{\"target\":["); }
void End(std::string& text) { text += "]}"; }

namespace {
// A cursor over the text; every step skips the JSON white space before its token.
struct Reader {
  std::string_view t;
  std::size_t at = 0;
  void Space() {
    while (at < t.size() && (t[at] == ' ' || t[at] == '\t' || t[at] == '\n' || t[at] == '\r')) ++at;
  }
  bool Take(std::string_view token) {
    Space();
    // A failed match consumes only white space, so the caller can try another token. The cursor
    // never passes the end of the text, which keeps substr in range.
    if (t.substr(at, token.size()) != token) return false;
    at += token.size();
    return true;
  }
  bool Peek(char c) {
    Space();
    return at < t.size() && t[at] == c;
  }
  // A JSON integer: no fraction, no exponent, no leading zero, no plus sign.
  bool Integer(std::int64_t& v) {
    Space();
    const std::size_t begin = at;
    if (at < t.size() && t[at] == '-') ++at;
    const std::size_t digits = at;
    while (at < t.size() && t[at] >= '0' && t[at] <= '9') ++at;
    // Counting from after the minus sign rejects "-", "007" and "-07" but accepts "0" and "-0".
    if (at == digits || (t[digits] == '0' && at - digits > 1)) return false;
    if (at < t.size() && (t[at] == '.' || t[at] == 'e' || t[at] == 'E')) return false;
    const auto [end, ec] = std::from_chars(t.data() + begin, t.data() + at, v);
    // A number too large for 64 bits fails here through ec.
    return ec == std::errc() && end == t.data() + at;
  }
};
}  // namespace

bool Parse(std::string_view text, std::int64_t min, std::int64_t max, std::vector<std::int64_t>& out) {
  out.clear();
  Reader r{text};
  if (!r.Take("{") || !r.Take("\"target\"") || !r.Take(":") || !r.Take("[")) return false;
  if (!r.Peek(']')) {
    do {
      std::int64_t v = 0;
      // After a comma an integer is required, so "[1,]" fails. On failure the values read so far
      // stay in out.
      if (!r.Integer(v) || v < min || v > max) return false;
      out.push_back(v);
    } while (r.Take(","));
  }
  if (!r.Take("]") || !r.Take("}")) return false;
  r.Space();
  return r.at == text.size();
}

}  // namespace cw::savelist
