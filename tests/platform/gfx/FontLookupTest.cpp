// The font files fontconfig names for each need: only faces that are what was asked, since
// fontconfig always answers with its closest match.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TempDir.hpp"
#include "platform/gfx/Font.hpp"
#include "platform/gfx/FontLookup.hpp"

namespace {

namespace fs = std::filesystem;
using eng::FontNeed;

// The machine's own fonts (the project's set-up installs DejaVu and WenQuanYi).
TEST(FontLookupTest, TheSystemsFontsAreFoundForEachNeed) {
  struct Case {
    FontNeed need;
    const char* firstFileName;  // empty: any file that loads
  };
  for (const Case& c : {Case{FontNeed::Regular, "DejaVuSans.ttf"}, Case{FontNeed::Bold, "DejaVuSans-Bold.ttf"},
                        Case{FontNeed::Chinese, ""}}) {
    const auto files = eng::SystemFontFiles(c.need);
    ASSERT_FALSE(files.empty()) << static_cast<int>(c.need);
    if (*c.firstFileName) {
      EXPECT_EQ(fs::path(files[0]).filename(), c.firstFileName);
    }
    EXPECT_EQ(eng::Font::FirstUsableFile({files[0]}), files[0]);
  }
}

// A configuration that knows one folder holding only a bold face under another name: the bold
// need finds it, while the book face and Chinese find nothing rather than a stand-in.
TEST(FontLookupTest, AFaceThatIsNotWhatWasAskedIsNeverOffered) {
  const cwtest::TempDir dir("fontconfig");
  fs::create_directories(dir / "fonts");
  fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", dir / "fonts" / "renamed.ttf");
  std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?><fontconfig><dir>" << (dir / "fonts").string()
                                    << "</dir><cachedir>" << (dir / "cache").string() << "</cachedir></fontconfig>";
  const char* before = std::getenv("FONTCONFIG_FILE");
  const std::string saved = before ? before : "";
  setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
  const auto found = eng::FindSystemFonts();
  const auto& bold = found.bold;
  const auto& regular = found.regular;
  const auto& chinese = found.chinese;
  if (before) setenv("FONTCONFIG_FILE", saved.c_str(), 1);
  else unsetenv("FONTCONFIG_FILE");
  ASSERT_EQ(bold.size(), 1u);
  EXPECT_EQ(fs::path(bold[0]).filename(), "renamed.ttf");
  EXPECT_TRUE(regular.empty());
  EXPECT_TRUE(chinese.empty());
}

}  // namespace
