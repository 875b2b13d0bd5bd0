// JSON from outside is checked for nesting before a parser sees it: 60 MB of "[" once took an
// import or a script line to 2.3 GB.
#include <gtest/gtest.h>

#include <string>

#include "core/InputFile.hpp"
#include "core/SaveTransfer.hpp"

namespace {

TEST(InputJson, NestingPastTheBudgetIsRefusedBeforeParsing) {
  const auto nested = [](int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); };
  struct Case {
    const char* what;
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {"flat object", R"({"a": 1, "b": [1, 2]})", true},
      {"at the budget", nested(cw::kMaxInputJsonDepth), true},
      {"one past it", nested(cw::kMaxInputJsonDepth + 1), false},
      {"a million deep", nested(1000000), false},
      {"brackets inside strings do not count", "{\"k\": \"" + std::string(1000, '[') + "\"}", true},
      {"an escaped quote keeps the string open", "{\"k\": \"\\\"" + std::string(1000, '{') + "\"}", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(cw::JsonNestingProblem(c.text).empty(), c.ok);
  }
  // The import reader refuses it with the reason, as any malformed file.
  std::string error;
  EXPECT_FALSE(cw::ParseSaveJson("{\"k\": " + nested(100000) + "}", &error));
  EXPECT_NE(error.find("nested more than"), std::string::npos) << error;
}

}  // namespace
