#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "TempDir.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/gfx/Bitmap.hpp"
#include "platform/gfx/Font.hpp"
#include "platform/gfx/SpriteAtlas.hpp"
#include "platform/log/Log.hpp"

namespace eng {
namespace {

class SpriteAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override { AssetRoot::SetRoot(CW_ASSETS_DIR); }
};

// The game looks sprites up by names built from its enumerators and table ids; a missing file
// would only show as an empty icon in play.
TEST_F(SpriteAtlasTest, EveryIconTheGameNamesIsPackedWithItsSize) {
  std::vector<std::string> names = {"Glass", "Metal", "Glass3", "Glass4", "MetalPiece", "MetalCurved", "MetalStrip", "Paint"};
  for (const char* f : {"MetalPoint", "GlassPoint", "Researchers", "ResearchUnits", "MetalPieceDevice", "MetalStripDevice",
                        "MetalCurvedDevice", "Glass3Device", "Glass4Device", "Paint"})
    names.push_back(std::string("M") + f);
  for (int model : {1000, 2000})
    for (int i = 1; i <= 8; ++i) names.push_back("Zadazi" + std::to_string(model + i));
  for (const auto& n : names) {
    const Sprite* s = SpriteLibrary::Get("UI", n);
    ASSERT_NE(s, nullptr) << n;
    EXPECT_EQ(s->size, glm::ivec2(128, 128)) << n;
    EXPECT_LT(s->uv.x, s->uv.z) << n;
    EXPECT_LT(s->uv.y, s->uv.w) << n;
  }
  EXPECT_EQ(SpriteLibrary::PageCount("UI"), 1);
}

// Sprites needing a little more than a square page get a page wider than high, not four times the
// pixels, and the page ends where its sprites do: texture memory holds no empty half. Every
// sprite still maps to its own pixels.
TEST_F(SpriteAtlasTest, APageGrowsOneSideAtATimeAndEndsWhereItsSpritesDo) {
  const auto root = std::filesystem::temp_directory_path() / ("cw_atlas_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "Atlas" / "Wide");
  for (const char* name : {"A", "B"}) {
    Bitmap img(1000, 700, 4);
    ASSERT_TRUE(img.SavePng(root / "Atlas" / "Wide" / (std::string(name) + ".png")));
  }
  AssetRoot::SetRoot(root);
  SpriteLibrary::UnloadAll();
  const Sprite* a = SpriteLibrary::Get("Wide", "A");
  const Sprite* b = SpriteLibrary::Get("Wide", "B");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(SpriteLibrary::PageCount("Wide"), 1);
  const int padded = 2 * SpriteLibrary::kPadding;
  EXPECT_EQ(a->page->size(), glm::ivec2(2 * (1000 + padded), 700 + padded));  // side by side
  EXPECT_EQ(SpriteLibrary::TextureBytes(), std::size_t{2} * (1000 + padded) * (700 + padded) * 4);
  for (const Sprite* s : {a, b}) {
    EXPECT_NEAR((s->uv.z - s->uv.x) * static_cast<float>(a->page->size().x), 1000.0f, 0.01f);
    EXPECT_NEAR((s->uv.w - s->uv.y) * static_cast<float>(a->page->size().y), 700.0f, 0.01f);
  }
  SpriteLibrary::UnloadAll();
  std::filesystem::remove_all(root);
}

// The shipped atlas comes packed (tools/make_ui_atlas.py). Its sprites must be the folder's PNGs
// pixel for pixel, each with a border repeating its edge (linear filtering reads it), and its page
// is decoded only when first drawn: laying sprites out, as a headless run does, decodes nothing.
TEST_F(SpriteAtlasTest, ThePackedPageHoldsEachLooseSpriteAndDecodesOnlyWhenDrawn) {
  SpriteLibrary::UnloadAll();
  const std::filesystem::path folder = std::filesystem::path(CW_ASSETS_DIR) / "Atlas" / "UI";
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().stem().string());
  std::vector<const Sprite*> sprites;
  for (const auto& n : names) sprites.push_back(SpriteLibrary::Get("UI", n));
  ASSERT_NE(sprites.front(), nullptr);
  Texture& page = *sprites.front()->page;
  EXPECT_TRUE(page.deferred());
  EXPECT_EQ(SpriteLibrary::TextureBytes(), static_cast<std::size_t>(page.size().x) * static_cast<std::size_t>(page.size().y) * 4);
  const Bitmap& pixels = page.Pixels();
  ASSERT_EQ(glm::ivec2(pixels.width, pixels.height), page.size());
  const int p = SpriteLibrary::kPadding;
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const Sprite* s = sprites[i];
    ASSERT_TRUE(s && s->page == &page);
    const auto loose = Bitmap::LoadPng(folder / (names[i] + ".png"));
    ASSERT_TRUE(loose);
    ASSERT_EQ(s->size, glm::ivec2(loose->width, loose->height));
    const glm::ivec2 at(glm::round(glm::vec2(s->uv.x, s->uv.y) * glm::vec2(page.size())));
    for (int y = -p; y < s->size.y + p; ++y) {
      for (int x = -p; x < s->size.x + p; ++x) {
        const std::uint8_t* want = loose->At(std::clamp(x, 0, s->size.x - 1), std::clamp(y, 0, s->size.y - 1));
        ASSERT_EQ(std::memcmp(pixels.At(at.x + x, at.y + y), want, 4), 0) << "at " << x << ", " << y;
      }
    }
  }
}

// A packed table is used only while it is the folder's packing: a sprite added or redrawn to
// another file size falls back to packing the loose PNGs (and says why), a table that does not
// read is refused, and a table without a folder is all there is.
TEST_F(SpriteAtlasTest, ATableOlderThanItsFolderFallsBackToTheLooseSprites) {
  const cwtest::TempDir root("atlas_table");
  const auto atlas = root / "Atlas";
  const auto writeSprite = [&](const char* name, int w) {
    std::filesystem::create_directories(atlas / "T");
    Bitmap img(w, 8, 4);
    for (auto& v : img.pixels) v = 200;
    ASSERT_TRUE(img.SavePng(atlas / "T" / (std::string(name) + ".png")));
  };
  const auto bytesOf = [&](const char* name) { return std::to_string(std::filesystem::file_size(atlas / "T" / (std::string(name) + ".png"))); };
  std::filesystem::create_directories(atlas);
  ASSERT_TRUE(Bitmap(64, 32, 4).SavePng(atlas / "T.atlas.png"));
  struct Case {
    const char* what;
    bool folder;        // the loose PNGs A and B exist
    bool listsB;        // the table lists B as well as A
    bool rightBytes;    // with their files' sizes
    bool packedUsed;    // the 64 x 32 page is the one drawn
  };
  const Case cases[] = {
      {"table current", true, true, true, true},
      {"a sprite added since", true, false, true, false},
      {"a sprite redrawn since", true, true, false, false},
      {"no folder", false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(atlas / "T");
    writeSprite("A", 8);
    writeSprite("B", 12);
    std::string table = "page\t64\t32\nsprite\tA\t2\t2\t8\t8\t" + bytesOf("A") + "\n";
    if (c.listsB) table += "sprite\tB\t14\t2\t12\t8\t" + (c.rightBytes ? bytesOf("B") : "1") + "\n";
    std::ofstream(atlas / "T.atlas.tsv") << table;
    if (!c.folder) std::filesystem::remove_all(atlas / "T");
    AssetRoot::SetRoot(root.path());
    SpriteLibrary::UnloadAll();
    log::LogCapture log;
    const Sprite* b = SpriteLibrary::Get("T", "B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->page->size() == glm::ivec2(64, 32), c.packedUsed);
    EXPECT_EQ(log.Messages(log::Level::Warning).size(), c.packedUsed ? 0u : 1u);
  }
  for (const char* broken : {"page\t64\n", "page\t64\t32\nsprite\tA\t60\t2\t8\t8\t1\n", "sprite\tA\t2\t2\t8\t8\t1\n"}) {
    SCOPED_TRACE(broken);
    std::filesystem::remove_all(atlas / "T");
    writeSprite("A", 8);
    std::ofstream(atlas / "T.atlas.tsv") << broken;
    SpriteLibrary::UnloadAll();
    log::LogCapture log;
    const Sprite* a = SpriteLibrary::Get("T", "A");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->page->size(), glm::ivec2(64, 32));
    EXPECT_EQ(log.Messages(log::Level::Error).size(), 1u);
  }
  SpriteLibrary::UnloadAll();
}

TEST_F(SpriteAtlasTest, MissingOrEscapingNamesFindNothing) {
  for (const auto& [atlas, name] : std::vector<std::pair<std::string, std::string>>{
           {"UI", "NoSuchSprite"}, {"NoAtlas", "Glass"}, {"UI", "../UI/Glass"}, {"..", "Atlas/UI/Glass"}, {"UI", ""}})
    EXPECT_EQ(SpriteLibrary::Get(atlas, name), nullptr) << atlas << "/" << name;
}

TEST(FontTest, CharactersNoFaceHasDrawAsTheBoxInsteadOfVanishing) {
  Font& f = Font::Get(FontStyle::Regular);
  ASSERT_TRUE(f.loaded());
  const Glyph& a = f.GetGlyph('A');
  const Glyph& han = f.GetGlyph(U'\u7389');  // a Chinese character DejaVu Sans lacks
  EXPECT_GT(a.size.x, 0.0f);
  EXPECT_GT(han.size.x, 0.0f);
  EXPECT_GT(han.advance, 0.0f);
  EXPECT_EQ(f.GetGlyph(' ').size.x, 0.0f);
}

TEST(Utf8Test, DecodesAndReplacesMalformedBytes) {
  const std::string s = "a\xC3\xA9\xE7\x8E\x89\xF0\x9F\x9A\x97\xFF\xE7\x8E";
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) out.push_back(DecodeUtf8(s, i));
  EXPECT_EQ(out, (std::vector<char32_t>{U'a', U'\u00E9', U'\u7389', U'\U0001F697', 0xFFFD, 0xFFFD}));
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

TEST(BitmapTest, ImagesWiderThanTheLimitAreRefusedAndOthersLoad) {
  const cwtest::TempDir dir("bitmap");
  struct Case {
    int w, h;
    bool loads;
  };
  for (const Case c : {Case{Bitmap::kMaxEdge + 1, 1, false}, Case{1, Bitmap::kMaxEdge + 1, false}, Case{64, 2, true}}) {
    Bitmap b(c.w, c.h, 4);
    const auto file = dir / ("cw-bitmap-" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png");
    ASSERT_TRUE(b.SavePng(file));
    const auto loaded = Bitmap::LoadPng(file);
    EXPECT_EQ(loaded.has_value(), c.loads) << c.w << "x" << c.h;
    if (loaded) {
      EXPECT_EQ(loaded->width, c.w);
    }
  }
}

// 60 sprites of 2040 x 2040 once took 2 GB: a sprite past its edge is refused from its header,
// and sprites past the texture budget are refused before they are decoded or packed.
TEST_F(SpriteAtlasTest, SpritesPastTheirSizeOrTheTextureBudgetAreRefused) {
  SpriteLibrary::UnloadAll();
  const cwtest::TempDir root("atlas_budget");
  std::filesystem::create_directories(root / "Atlas" / "Big");
  ASSERT_TRUE(Bitmap(SpriteLibrary::kMaxSpriteEdge + 1, 8, 4).SavePng(root / "Atlas" / "Big" / "Wide.png"));
  ASSERT_TRUE(Bitmap(SpriteLibrary::kMaxSpriteEdge, 8, 4).SavePng(root / "Atlas" / "Big" / "Edge.png"));
  // Each a quarter of a page: 24 of them ask for more than the budget's 64 MiB.
  const int count = 24;
  for (int i = 0; i < count; ++i) {
    std::filesystem::create_directories(root / "Atlas" / ("A" + std::to_string(i)));
    ASSERT_TRUE(Bitmap(1000, 1000, 4).SavePng(root / "Atlas" / ("A" + std::to_string(i)) / "S.png"));
  }
  AssetRoot::SetRoot(root.path());
  EXPECT_EQ(SpriteLibrary::Get("Big", "Wide"), nullptr);
  EXPECT_NE(SpriteLibrary::Get("Big", "Edge"), nullptr);
  int loaded = 0;
  for (int i = 0; i < count; ++i) loaded += SpriteLibrary::Get("A" + std::to_string(i), "S") != nullptr;
  EXPECT_GT(loaded, 0);
  EXPECT_LT(loaded, count);
  EXPECT_LE(SpriteLibrary::TextureBytes(), SpriteLibrary::kMaxTextureBytes);
  SpriteLibrary::UnloadAll();
  EXPECT_EQ(SpriteLibrary::TextureBytes(), 0u);
}

}  // namespace
}  // namespace eng
