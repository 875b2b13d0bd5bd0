// The in-place reader of flat script lines must never disagree with the full JSON parser: on every
// line it accepts, the same members with the same kinds and values; everything else refused.
#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "app/FlatJson.hpp"

namespace cwtest {
namespace {

// Whether `flat` holds what nlohmann reads from `text`; the first difference otherwise.
std::string Difference(const cw::FlatObject& flat, const std::string& text) {
  // With exceptions off, bad text yields a discarded value instead of a throw, so a line only the
  // reader accepts comes back as a message and the caller can print the line.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return "accepted what the parser refuses";
  for (const auto& [key, value] : j.items()) {
    const cw::FlatValue* v = flat.Find(key);
    if (!v) return "lost " + key;
    using Kind = cw::FlatValue::Kind;
    bool same = false;
    switch (v->kind) {
      case Kind::String: same = value.is_string() && value.get<std::string>() == v->text; break;
      // The sign is tested before the cast because a negative value turned into an unsigned one
      // would wrap to a huge number, and could then equal a large value from the parser.
      case Kind::Integer:
        // The parser makes every integer without a sign unsigned.
        if (value.is_number_unsigned()) same = v->integer >= 0 && value.get<std::uint64_t>() == static_cast<std::uint64_t>(v->integer);
        else same = value.is_number_integer() && value.get<long long>() == v->integer;
        break;
      case Kind::Number: {
        // The -1.0 only fills the variable when the parser holds no float; the next line checks
        // the type again before the bytes count.
        const double d = value.is_number_float() ? value.get<double>() : -1.0;
        // Comparing bytes demands the same double to the last bit and also tells -0.0 from 0.0,
        // which == treats as equal.
        same = value.is_number_float() && std::memcmp(&d, &v->number, sizeof d) == 0;
        break;
      }
      case Kind::Bool: same = value.is_boolean() && value.get<bool>() == v->boolean; break;
      case Kind::Null: same = value.is_null(); break;
      // A member of this kind fails the comparison whatever the parser read, so an accepted line
      // may not contain one.
      case Kind::Other: same = false; break;
    }
    if (!same) return key + " reads as " + value.dump();
  }
  // The loop above walks the parser's members and so cannot notice a surplus one in `flat`; this
  // pass looks from the other side.
  for (std::size_t i = 0; i < flat.size(); ++i)
    if (!j.contains(flat.Key(i))) return "holds " + std::string(flat.Key(i)) + ", which the parser does not";
  return "";
}

TEST(FlatJson, ReadsWhatTheParserReads) {
  const char* lines[] = {
      R"({"at":0.25,"do":"Deliver","facility":1000,"currency":"Glass","count":1})",
      R"(  { "at" : 1 , "do" : "Pause" , "paused" : false }  )",
      "{\"at\":\t2,\r\n\"do\":\"Quit\"}",
      R"({})",
      R"({"a":-0,"b":0,"c":-12,"d":999999999999999999,"e":-999999999999999999})",
      R"({"a":0.1,"b":1e5,"c":1E-5,"d":-2.5e+3,"e":123456789.123456789,"f":5e-324,"g":1.7976931348623157e308})",
      R"({"a":true,"b":false,"c":null,"d":""})",
      R"({"k":1,"k":"two"})",
      R"({"text":"spaces, commas: {braces} [brackets] and ~"})",
  };
  // ReadFlatObject must succeed before Difference runs, so a refused line stops the test here
  // rather than being compared.
  for (const char* line : lines) {
    cw::FlatObject flat;
    ASSERT_TRUE(cw::ReadFlatObject(line, flat)) << line;
    EXPECT_EQ(Difference(flat, line), "") << line;
  }
  // For a repeated key the parser keeps the last value, so Find must give the string "two" and not
  // the earlier integer 1.
  cw::FlatObject flat;
  ASSERT_TRUE(cw::ReadFlatObject(R"({"k":1,"k":"two"})", flat));
  EXPECT_EQ(flat.Find("k")->text, "two");
}

TEST(FlatJson, LeavesEverythingElseToTheParser) {
  // The sound lines sit just past what the test above accepts: an integer of 19 digits where 18
  // are read, and an object of 17 members. The UTF-8 literal is split before its "e" because a hex
  // escape swallows every hex digit that follows it.
  const char* lines[] = {
      // Sound JSON it does not hold.
      R"({"screen":[1,2]})", R"({"start":{"Guide":0}})", R"({"do":"St\u0061rt"})", R"({"do":"\"q\""})",
      ("{\"name\":\"Stra\xC3\x9F" "e\"}"), R"({"n":1234567890123456789})", R"({"n":1e400})", R"({"n":1e-400})", "[1]", "1", "\"x\"",
      R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9,"j":10,"k":11,"l":12,"m":13,"n":14,"o":15,"p":16,"q":17})",
      // Not JSON.
      "", "{", "}", R"({"a":1,})", R"({,"a":1})", R"({"a":01})", R"({"a":1.})", R"({"a":.5})", R"({"a":+1})", R"({"a":-})",
      R"({"a":1e})", R"({"a":0x10})", R"({"a":tru})", R"({"a":truex})", R"({"a":nul})", R"({"a":1} x)", R"({"a":1}})",
      R"({'a':1})", R"({"a" 1})", R"({"a":1 "b":2})", R"({a:1})", "{\"a\":\"tab\there\"}", R"({"a":"open)", R"({"a":NaN})",
      R"({"a":Infinity})", R"({"a":1.5.5})",
  };
  for (const char* line : lines) {
    cw::FlatObject flat;
    EXPECT_FALSE(cw::ReadFlatObject(line, flat)) << line;
  }
}

// Random edits of real script lines: whatever the reader accepts, the parser reads the same.
TEST(FlatJson, RandomEditsNeverReadDifferently) {
  const std::string seeds[] = {
      R"({"at":0.25,"do":"Deliver","facility":1000,"currency":"Glass","count":1})",
      R"({"at": 12.5, "do": "Pause", "paused": false, "note": null})",
      R"({"at":3600,"do":"Quit"})",
  };
  // Structural characters, digits, blanks, the backslash and the letters of true, false and null
  // keep many edited lines close to JSON, where a wrong acceptance is likeliest.
  const std::string alphabet = "{}[]\":,.-+eE0123456789 \tabtrufalsn\\";
  std::mt19937 rng(25);
  int accepted = 0;
  for (int i = 0; i < 40000; ++i) {
    std::string line = seeds[rng() % std::size(seeds)];
    for (int edits = 1 + static_cast<int>(rng() % 3); edits > 0; --edits) {
      // The position may equal the length: an insertion there appends, while erasing or replacing
      // there does nothing. The added one also keeps the modulus above zero.
      const std::size_t at = rng() % (line.size() + 1);
      const char c = alphabet[rng() % alphabet.size()];
      switch (rng() % 3) {
        case 0: line.insert(at, 1, c); break;
        case 1: if (at < line.size()) line.erase(at, 1); break;
        default: if (at < line.size()) line[at] = c; break;
      }
    }
    cw::FlatObject flat;
    // Refusing is allowed even for sound JSON, so only accepted lines are compared.
    if (!cw::ReadFlatObject(line, flat)) continue;
    ++accepted;
    ASSERT_EQ(Difference(flat, line), "") << line;
  }
  EXPECT_GT(accepted, 1000);  // the edits must also make lines the reader takes
}

// Numbers are where two readers most easily part: random numerals, read by both.
TEST(FlatJson, NumbersReadAsTheParserReadsThem) {
  std::mt19937_64 rng(1200);
  for (int i = 0; i < 20000; ++i) {
    std::string n = rng() % 2 ? "-" : "";
    const int digits = 1 + static_cast<int>(rng() % 19);
    // JSON forbids leading zeros, so the first of several digits is drawn from 1 to 9; a single
    // digit may be 0.
    for (int d = 0; d < digits; ++d) n += static_cast<char>('0' + (d == 0 && digits > 1 ? 1 + rng() % 9 : rng() % 10));
    if (rng() % 2) {
      n += '.';
      for (int d = 1 + static_cast<int>(rng() % 17); d > 0; --d) n += static_cast<char>('0' + rng() % 10);
    }
    // About a third of the numerals get an exponent of up to 329 in either direction, which passes
    // both ends of the double range, near 1.8e308 and 5e-324.
    if (rng() % 3 == 0) n += (rng() % 2 ? "e" : "E") + std::string(rng() % 2 ? "-" : "") + std::to_string(rng() % 330);
    const std::string line = "{\"n\":" + n + "}";
    cw::FlatObject flat;
    if (cw::ReadFlatObject(line, flat)) {
      ASSERT_EQ(Difference(flat, line), "") << line;
    }
  }
}

}  // namespace
}  // namespace cwtest
