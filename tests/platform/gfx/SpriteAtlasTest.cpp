#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "TempDir.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/gfx/Bitmap.hpp"
#include "platform/gfx/Font.hpp"
#include "platform/gfx/SpriteAtlas.hpp"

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
  EXPECT_EQ(a->page->bitmap.width, 2 * (1000 + padded));  // side by side
  EXPECT_EQ(a->page->bitmap.height, 700 + padded);
  EXPECT_EQ(SpriteLibrary::TextureBytes(), std::size_t{2} * (1000 + padded) * (700 + padded) * 4);
  for (const Sprite* s : {a, b}) {
    EXPECT_NEAR((s->uv.z - s->uv.x) * static_cast<float>(a->page->bitmap.width), 1000.0f, 0.01f);
    EXPECT_NEAR((s->uv.w - s->uv.y) * static_cast<float>(a->page->bitmap.height), 700.0f, 0.01f);
  }
  SpriteLibrary::UnloadAll();
  std::filesystem::remove_all(root);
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
