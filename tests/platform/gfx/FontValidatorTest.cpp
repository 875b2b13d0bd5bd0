// Composite glyphs are followed by stb_truetype without limits: a font whose glyphs are made of
// themselves passes the table checks and then crashes the window when the glyph is drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx/Font.hpp"
#include "platform/gfx/FontValidator.hpp"

namespace {

namespace fs = std::filesystem;
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Big-endian read. Each char goes through uint8_t first: where char is signed, a byte such as 0xFF
// would otherwise widen to -1 and fill the higher bits with ones.
std::uint32_t Get32(const std::string& d, std::size_t at) {
  return (std::uint32_t(std::uint8_t(d[at])) << 24) | (std::uint32_t(std::uint8_t(d[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(d[at + 2])) << 8) | std::uint8_t(d[at + 3]);
}
std::uint16_t Get16(const std::string& d, std::size_t at) { return std::uint16_t((std::uint8_t(d[at]) << 8) | std::uint8_t(d[at + 1])); }
void Put16(std::string& d, std::size_t at, std::uint16_t v) {
  d[at] = char(v >> 8);
  d[at + 1] = char(v & 0xff);
}

// The font's glyph layout: where each glyph starts in the file.
struct Glyphs {
  std::vector<std::size_t> start;  // file offset of glyph g
  std::vector<std::size_t> length;
};

// Finds four tables through the directory, then turns the loca entries into file offsets and
// lengths. It checks no bounds, so it is only for a complete single-face font; the caller first
// asserts that the file was read.
Glyphs Layout(const std::string& font) {
  std::size_t head = 0, maxp = 0, loca = 0, glyf = 0;
  // The table count is at byte 4 and the 16-byte records begin at byte 12, each with its tag at +0
  // and the table's file offset at +8.
  for (std::uint16_t i = 0; i < Get16(font, 4); ++i) {
    const std::size_t e = 12 + i * 16u;
    const std::string tag = font.substr(e, 4);
    const std::size_t off = Get32(font, e + 8);
    if (tag == "head") head = off;
    if (tag == "maxp") maxp = off;
    if (tag == "loca") loca = off;
    if (tag == "glyf") glyf = off;
  }
  // This field of head gives the width of the loca entries: 0 means 16-bit, otherwise 32-bit.
  const bool longOffsets = Get16(font, head + 50) != 0;
  const std::size_t n = Get16(font, maxp + 4);
  // Short entries store half the real offset, so an entry of 100 means byte 200 of glyf.
  auto at = [&](std::size_t g) { return longOffsets ? std::size_t(Get32(font, loca + g * 4)) : std::size_t(Get16(font, loca + g * 2)) * 2; };
  Glyphs out;
  for (std::size_t g = 0; g < n; ++g) {
    out.start.push_back(glyf + at(g));
    // The loca table has one entry more than there are glyphs, so g + 1 is valid for the last
    // glyph too. A glyph without an outline gets length 0.
    out.length.push_back(at(g + 1) - at(g));
  }
  return out;
}

// Indexes of the first `count` composite glyphs.
std::vector<std::uint16_t> Composites(const std::string& font, const Glyphs& g, std::size_t count) {
  std::vector<std::uint16_t> out;
  // A negative contour count marks a composite. The length test comes first because an empty glyph
  // has the same start as the next one and would otherwise be judged by its neighbour's header; 10
  // bytes is the size of that header.
  for (std::size_t i = 0; i < g.start.size() && out.size() < count; ++i)
    if (g.length[i] >= 10 && static_cast<std::int16_t>(Get16(font, g.start[i])) < 0) out.push_back(static_cast<std::uint16_t>(i));
  return out;
}

bool Valid(const std::string& font, std::string* why) {
  return eng::Font::ValidateData(reinterpret_cast<const unsigned char*>(font.data()), font.size(), why);
}

TEST(FontOutlines, CompositeGlyphsThatRecurseOrCannotBeDrawnAreRefused) {
  std::ifstream in(kDejaVu, std::ios::binary);
  const std::string good{std::istreambuf_iterator<char>(in), {}};
  ASSERT_GT(good.size(), 100000u) << "DejaVu Sans is part of the build's dependencies";
  const Glyphs glyphs = Layout(good);
  const auto comp = Composites(good, glyphs, 2);
  ASSERT_EQ(comp.size(), 2u);
  // A composite's first part: flags at +10, glyph index at +12.
  const auto partOf = [&](std::uint16_t g) { return glyphs.start[g] + 12; };
  const auto flagsOf = [&](std::uint16_t g) { return glyphs.start[g] + 10; };
  struct Case {
    const char* what;
    std::string font;
    const char* reason;
  };
  std::vector<Case> cases;
  {
    std::string f = good;
    // The parts are redirected in place, two bytes for two, so the file's size and its table
    // offsets stay as they were.
    Put16(f, partOf(comp[0]), comp[0]);
    cases.push_back({"a glyph made of itself", f, "made of itself"});
  }
  {
    std::string f = good;
    Put16(f, partOf(comp[0]), comp[1]);
    Put16(f, partOf(comp[1]), comp[0]);
    cases.push_back({"two glyphs made of each other", f, "made of itself"});
  }
  {
    std::string f = good;
    // The glyph count is a 16-bit number, so the highest index a font can have is 0xFFFE and this
    // one is past the end of any font.
    Put16(f, partOf(comp[0]), 0xFFFF);
    cases.push_back({"a part that does not exist", f, "does not exist"});
  }
  {
    std::string f = good;
    // Bit 1 says that the part's two arguments are x and y offsets. Cleared, the same arguments
    // are read as point numbers to be matched.
    Put16(f, flagsOf(comp[0]), static_cast<std::uint16_t>(Get16(f, flagsOf(comp[0])) & ~2u));
    cases.push_back({"a part placed by matching points", f, "matching points"});
  }
  {
    // A chain of composites, each made of the next: deeper than any real font.
    std::string f = good;
    // A limit of N takes N + 2 composites, which gives N + 1 links between them. The last one
    // keeps its own first part, so the chain ends without a loop and is refused for its depth
    // alone.
    const auto chain = Composites(good, glyphs, eng::GlyphOutlineLimits::kMaxCompositeDepth + 2);
    ASSERT_EQ(chain.size(), std::size_t(eng::GlyphOutlineLimits::kMaxCompositeDepth + 2));
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) Put16(f, partOf(chain[i]), chain[i + 1]);
    cases.push_back({"composites nested too deep", f, "deep"});
  }
  std::string why;
  // The unpatched font has to pass, or the refusals below would say nothing about the patches.
  EXPECT_TRUE(Valid(good, &why)) << why;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    why.clear();
    EXPECT_FALSE(Valid(c.font, &why));
    // The wording is compared as well, so a case cannot pass by being refused for some other
    // damage.
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}

TEST(FontOutlines, EveryInstalledFontTheGameMayPickPasses) {
  // The check must never cost a player the real fonts.
  int checked = 0;
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/opentype/noto", "/usr/share/fonts/truetype/wqy",
                          "/usr/share/fonts/truetype/droid", "/usr/share/fonts/truetype/arphic"}) {
    std::error_code ec;
    // With the error code overload a folder that is not installed gives an empty range instead of
    // throwing, and the loop moves on to the next one.
    for (const auto& e : fs::directory_iterator(dir, ec)) {
      const std::string ext = e.path().extension().string();
      if (ext != ".ttf" && ext != ".ttc") continue;
      std::ifstream in(e.path(), std::ios::binary);
      const std::string font{std::istreambuf_iterator<char>(in), {}};
      std::string why;
      EXPECT_TRUE(Valid(font, &why)) << e.path() << ": " << why;
      ++checked;
    }
  }
  // All the folders may be absent, and then the loops would pass without having tested a single
  // font.
  EXPECT_GT(checked, 0);
}

}  // namespace
