#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/compat/FormatDouble.hpp"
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

// Analytics files write doubles this way on both builds: the text must read back exactly and be
// the shortest that does, as std::to_chars gives on the desktop.
TEST(FormatShortest, WritesTheShortestTextThatReadsBackExactly) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{5.0, "5"}, {0.1, "0.1"}, {-2.5, "-2.5"}, {1e300, "1e+300"}, {1.0 / 3.0, "0.3333333333333333"}, {123456.75, "123456.75"}};
  for (const auto& c : cases) {
    char buf[32];
    SCOPED_TRACE(c.text);
    const std::string_view got = eng::compat::FormatShortest(c.value, buf);
    EXPECT_EQ(got, c.text);
    EXPECT_EQ(std::strtod(std::string(got).c_str(), nullptr), c.value);
  }
}

}  // namespace
