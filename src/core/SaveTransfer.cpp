/*
 * Converts save rows to one JSON object and back. Reading works in stages: a nesting check, a
 * parse into a tree, a second pass over the raw text for oversized integers, then typing of each
 * value. The first problem ends it with a reason and no entries, so an import reaches the store
 * only with a complete, checked list.
 */
#include "core/SaveTransfer.hpp"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/InputFile.hpp"
#include "core/LocalSave.hpp"

namespace cw {

namespace {
// Finds integers too large for any integer type: the DOM parser would turn them into floats
// silently, and only the raw token tells them apart from a true number with a fraction.
struct BigIntegerFinder : nlohmann::json_sax<nlohmann::json> {
  std::string found;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t& raw) override {
    // An integer literal too big for 64 bits arrives here as a float whose raw token has no point
    // or exponent: 18446744073709551616 is caught and stops the pass, while 1.0 and 1e3 go on.
    if (raw.find_first_of(".eE") == string_t::npos) {
      found = raw;
      return false;
    }
    return true;
  }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};
}  // namespace

std::string ExportSaveJson() { return ExportSaveJson(LocalSave::Entries()); }

std::string ExportSaveJson(const SaveEntries& entries) {
  nlohmann::json doc = nlohmann::json::object();  // std::map inside: sorted keys
  for (const auto& [key, v] : entries) {
    switch (v.kind) {
      case SaveValue::Kind::Int: doc[key] = v.i; break;
      case SaveValue::Kind::Float: doc[key] = v.f; break;  // the serialiser always writes a fraction or exponent
      case SaveValue::Kind::Text: doc[key] = v.s; break;
    }
  }
  // With strict handling, dump throws on text that is not valid UTF-8 instead of replacing or
  // dropping bytes.
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::strict) + "\n";
}

std::optional<SaveEntries> ParseSaveJson(std::string_view text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<SaveEntries> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (std::string deep = JsonNestingProblem(text); !deep.empty()) return fail(deep);
  // The false turns exceptions off: a syntax error yields a discarded value, tested next.
  const nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) return fail("not valid JSON");
  BigIntegerFinder big;
  // The return value can be ignored because the text has already parsed once; only the token left
  // in found matters.
  nlohmann::json::sax_parse(text.begin(), text.end(), &big);
  if (!big.found.empty()) return fail("integer " + big.found.substr(0, 40) + " out of range");
  if (!doc.is_object()) return fail("the top level must be an object of key -> value");
  SaveEntries entries;
  for (const auto& [key, value] : doc.items()) {
    SaveValue v;
    // Must precede the integer branch, since is_number_integer is also true for unsigned values:
    // 9223372036854775807 passes, but 9223372036854775808 would turn negative in an int64.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return fail("key \"" + key + "\": integer out of range");
    } else if (value.is_number_integer()) {
      v.kind = SaveValue::Kind::Int;
      v.i = value.get<std::int64_t>();
    } else if (value.is_number_float()) {
      v.kind = SaveValue::Kind::Float;
      v.f = value.get<double>();
      if (!std::isfinite(v.f)) return fail("key \"" + key + "\": number out of range");
    } else if (value.is_string()) {
      v.kind = SaveValue::Kind::Text;
      v.s = value.get<std::string>();
    } else {
      return fail("key \"" + key + "\": a value must be an integer, a number or a string");
    }
    // The tree is a sorted map, so entries come out in key order without duplicates; of a repeated
    // key the parser keeps the last value.
    entries.emplace_back(key, std::move(v));
  }
  return entries;
}

bool ImportSaveJson(std::string_view text, std::string* error) {
  const auto entries = ParseSaveJson(text, error);
  // Tests that a list exists, not that it has rows: {} goes on to ReplaceAll with no entries.
  return entries && LocalSave::ReplaceAll(*entries, error);
}

}  // namespace cw
