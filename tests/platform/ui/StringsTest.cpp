/*
 * Checks the string tables: lookup with its fallbacks, named arguments and plural forms, refusal
 * of malformed tables, the choice of a language from a locale, and texts that follow a language
 * switch. Tables and current language are shared by the whole process, so the fixture clears them
 * and loads two small tables before each test, then clears them afterwards. The last test stands
 * outside the fixture and works on the shipped tables instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/assets/AssetRoot.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/Strings.hpp"

namespace eng {
namespace {

class StringsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Strings::Clear();
    ASSERT_TRUE(Strings::LoadTable("en", R"json({
      "settings.title": "Settings",
      "car.parts": {"one": "{count} part", "other": "{count} parts"},
      "away": "Away {time} (at most {cap})",
      "only.english": "Only in English"
    })json"));
    // Differs from the English table on purpose: it lacks "only.english", has a "Glass Furnace"
    // that English lacks, and gives its plural just the "other" form.
    ASSERT_TRUE(Strings::LoadTable("zh-Hans", R"json({
      "settings.title": "设置",
      "car.parts": {"other": "{count} 个部件"},
      "away": "离开 {time}（最多 {cap}）",
      "Glass Furnace": "玻璃熔炉"
    })json"));
  }
  void TearDown() override { Strings::Clear(); }
};

TEST_F(StringsTest, LookupFallsBackToEnglishThenToTheKey) {
  struct Case {
    const char* language;
    const char* key;
    const char* shown;
  };
  const Case cases[] = {
      {"en", "settings.title", "Settings"},
      {"zh-Hans", "settings.title", "设置"},
      {"zh-Hans", "only.english", "Only in English"},
      {"zh-Hans", "no.such.key", "no.such.key"},
      {"en", "Glass Furnace", "Glass Furnace"},  // a design-table text is its own English
      {"zh-Hans", "Glass Furnace", "玻璃熔炉"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Strings::SetLanguage(c.language));
    EXPECT_EQ(tr(c.key), c.shown) << c.language << " " << c.key;
  }
  // The last case above left zh-Hans selected, and the check after this refused switch relies on
  // that.
  EXPECT_FALSE(Strings::SetLanguage("fr"));
  EXPECT_EQ(Strings::Language(), "zh-Hans") << "an unknown language changes nothing";
}

TEST_F(StringsTest, NamedArgumentsAndPlurals) {
  struct Case {
    const char* language;
    long long count;
    const char* shown;
  };
  // In English only 1 takes the "one" form, so 0 reads "0 parts". The Chinese entry has no "one",
  // so a count of 1 uses "other".
  const Case cases[] = {{"en", 1, "1 part"}, {"en", 0, "0 parts"}, {"en", 8, "8 parts"}, {"zh-Hans", 1, "1 个部件"}};
  for (const Case& c : cases) {
    Strings::SetLanguage(c.language);
    EXPECT_EQ(tr("car.parts", {{"count", c.count}}), c.shown);
  }
  Strings::SetLanguage("en");
  // Arguments are matched by name: they are passed here in the opposite order to the text.
  EXPECT_EQ(tr("away", {{"cap", "30:00"}, {"time", "5 s"}}), "Away 5 s (at most 30:00)");
  EXPECT_EQ(tr("away", {{"time", "5 s"}}), "Away 5 s (at most {cap})") << "a missing argument stays as written";
  // No table has this key, so the key itself serves as the pattern; doubled braces come out as
  // single ones and are not taken for an argument.
  EXPECT_EQ(tr("{{literal}} {n}", {{"n", 3}}), "{literal} 3");
  // Formatting into a kept buffer reuses its storage.
  std::string out;
  // The result has 24 characters, so 64 leaves room to write it without growing; an unchanged data
  // pointer then shows the buffer was reused.
  out.reserve(64);
  const char* storage = out.data();
  TrInto(out, "away", {{"time", "1 h"}, {"cap", "30:00"}});
  EXPECT_EQ(out.data(), storage);
}

TEST_F(StringsTest, BadTablesAreRefusedWhole) {
  std::string why;
  // An array, an object cut off in the middle, and a bare string: a table has to be one complete
  // JSON object.
  for (const char* bad : {"[1, 2]", "{\"a\": ", "\"text\""}) {
    EXPECT_FALSE(Strings::LoadTable("xx", bad, &why)) << bad;
    EXPECT_FALSE(why.empty());
  }
  EXPECT_FALSE(Strings::LoadTable("../en", "{}", &why)) << "a language is a file name, never a path";
  EXPECT_FALSE(Strings::IsAvailable("xx"));
  // A wrong entry is left out, the rest of the table stays.
  ASSERT_TRUE(Strings::LoadTable("xx", R"json({"a": 3, "b": "B", "c": {"one": "x"}})json"));
  // "a" is a number and "c" is a plural without the "other" form, so both are dropped while
  // loading still succeeds.
  EXPECT_EQ(Strings::Keys("xx"), std::vector<std::string>{"b"});
}

TEST_F(StringsTest, LocalesPickAShippedLanguage) {
  struct Case {
    const char* locale;
    const char* language;
  };
  // Region and encoding do not matter: zh_TW and zh-Hans-SG both pick zh-Hans. French and the C
  // and POSIX locales match no language.
  const Case cases[] = {{"zh_CN.UTF-8", "zh-Hans"}, {"zh_TW.UTF-8", "zh-Hans"}, {"zh-Hans-SG", "zh-Hans"},
                        {"zh", "zh-Hans"},          {"en_GB.UTF-8", "en"},     {"en-US", "en"},
                        {"fr_FR.UTF-8", ""},        {"C", ""},                {"POSIX", ""},
                        {"", ""},                   {"C.UTF-8", ""}};
  for (const Case& c : cases) EXPECT_EQ(Strings::FromLocale(c.locale), c.language) << c.locale;
}

TEST_F(StringsTest, TextsBoundToKeysFollowALanguageSwitch) {
  Strings::SetLanguage("en");
  Text t;
  t.SetKey("settings.title");
  EXPECT_EQ(t.text(), "Settings");
  Strings::SetLanguage("zh-Hans");
  // Nothing is called on the text between the switch and this read; the bound key alone makes it
  // follow.
  EXPECT_EQ(t.text(), "设置");
  // SetText also drops the key. Were it still bound, the switch back to English would show
  // "Settings" again.
  t.SetText("fixed");
  Strings::SetLanguage("en");
  EXPECT_EQ(t.text(), "fixed") << "a text set by code is not re-read";
  EXPECT_TRUE(t.key().empty());
}

// The shipped tables, read again when the asset root moves (as the table checker moves it for a
// moment), keep the language the player reads.
TEST(StringsShippedTest, ReloadingKeepsTheLanguage) {
  AssetRoot::SetRoot(CW_ASSETS_DIR);
  ASSERT_TRUE(Strings::SetLanguage("zh-Hans"));
  // Setting the same root again is enough to make the tables be read anew, and that must not fall
  // back to another language.
  AssetRoot::SetRoot(CW_ASSETS_DIR);
  EXPECT_EQ(tr("settings.title"), "设置");
  EXPECT_EQ(Strings::Language(), "zh-Hans");
  // No fixture cleans up here, so the process-wide language is put back by hand.
  Strings::SetLanguage("en");
}

}  // namespace
}  // namespace eng
