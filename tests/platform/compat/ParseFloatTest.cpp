#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "platform/compat/ParseFloat.hpp"

namespace {

// The desktop (from_chars) and the web build (strtof) must accept and refuse the same texts:
// this suite runs in both.
struct Case {
  const char* text;
  std::optional<float> want;
};

TEST(ParseFloatExact, AcceptsWholeNumbersAndRefusesPartialOrOutOfRangeTexts) {
  const Case cases[] = {
      {"1.5", 1.5f},      {"-2e3", -2000.0f},   {"0.125", 0.125f},     {"3", 3.0f},
      {".5", 0.5f},       {"1E2", 100.0f},      {"-0", -0.0f},         {"340282346638528859811704183484516925440", 3.4028234663852886e38f},
      {"", std::nullopt}, {"1.5x", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt},
      {"\t2", std::nullopt}, {"1e39", std::nullopt}, {"-1e39", std::nullopt}, {"1e-50", std::nullopt},
      {"e5", std::nullopt}, {"-", std::nullopt},  {"1e", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    const auto got = eng::compat::ParseFloatExact(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (c.want) {
      EXPECT_EQ(*got, *c.want);
      EXPECT_EQ(std::signbit(*got), std::signbit(*c.want));
    }
  }
}

TEST(ParseFloatExact, ReadsOnlyTheGivenCharacters) {
  // A view into a longer text: the digits after its end are not part of the number.
  const std::string text = "12.5e3";
  EXPECT_EQ(eng::compat::ParseFloatExact(std::string_view(text).substr(0, 4)), 12.5f);
  EXPECT_EQ(eng::compat::ParseFloatExact(std::string_view(text).substr(0, 5)), std::nullopt);
}

}  // namespace
