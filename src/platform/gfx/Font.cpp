#include "platform/gfx/Font.hpp"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/log/Log.hpp"

namespace eng {

char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  int extra = 0;
  char32_t cp = 0;
  if (c < 0x80) {
    ++i;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1, cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, cp = c & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + static_cast<std::size_t>(extra) >= s.size()) {
    i = s.size();
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char cc = byte(i + static_cast<std::size_t>(k));
    if ((cc & 0xC0) != 0x80) {
      i += static_cast<std::size_t>(k);
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

struct Font::Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float scale = 1.0f;
};

namespace {
// Primary faces, then faces that cover Chinese when the system has one installed.
const char* const kRegularFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
const char* const kBoldFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
const char* const kFallbackFiles[] = {
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
    "/usr/share/fonts/truetype/arphic/uming.ttc"};
constexpr char32_t kBoxCodepoint = 0x25A1;  // WHITE SQUARE, drawn for characters no face has
constexpr unsigned char kOnEdge = 128;
constexpr float kDistScale = static_cast<float>(kOnEdge) / static_cast<float>(Font::kSdfPadding);

std::unique_ptr<Font::Face> LoadFace(const char* path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  std::ifstream in(path, std::ios::binary);
  auto face = std::make_unique<Font::Face>();
  face->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const int offset = stbtt_GetFontOffsetForIndex(face->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) return nullptr;
  face->scale = stbtt_ScaleForPixelHeight(&face->info, Font::kBasePixels);
  return face;
}
}  // namespace

Font::Font(FontStyle style) {
  texture_.bitmap = Bitmap(kTextureSize, kTextureSize, 1);
  texture_.linear = true;
  const auto& files = style == FontStyle::Bold ? std::vector<const char*>(std::begin(kBoldFiles), std::end(kBoldFiles))
                                               : std::vector<const char*>(std::begin(kRegularFiles), std::end(kRegularFiles));
  for (const char* f : files)
    if (auto face = LoadFace(f)) {
      faces_.push_back(std::move(face));
      break;
    }
  if (faces_.empty()) {
    log::Error("font: DejaVu Sans not found; texts draw as boxes");
    return;
  }
  for (const char* f : kFallbackFiles)
    if (auto face = LoadFace(f)) {
      faces_.push_back(std::move(face));
      break;
    }
  int a = 0, d = 0, g = 0;
  stbtt_GetFontVMetrics(&faces_[0]->info, &a, &d, &g);
  const float s = faces_[0]->scale;
  ascent_ = static_cast<float>(a) * s;
  descent_ = static_cast<float>(-d) * s;
  lineGap_ = static_cast<float>(g) * s;
}

Font::~Font() = default;

Font& Font::Get(FontStyle style) {
  static Font* fonts[2] = {nullptr, nullptr};  // process-long, like the GL objects they feed
  Font*& f = fonts[static_cast<int>(style)];
  if (!f) f = new Font(style);
  return *f;
}

bool Font::Rasterise(int face, int glyphIndex, Glyph& out) {
  Face& fc = *faces_[static_cast<std::size_t>(face)];
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&fc.info, glyphIndex, &adv, &lsb);
  out.advance = static_cast<float>(adv) * fc.scale;
  out.face = face;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* sdf = stbtt_GetGlyphSDF(&fc.info, fc.scale, glyphIndex, kSdfPadding, kOnEdge, kDistScale, &w, &h, &xoff, &yoff);
  if (!sdf) return true;  // a blank (space): advance only
  if (shelfX_ + w + 1 > kTextureSize) {
    shelfX_ = 1;
    shelfY_ += shelfH_ + 1;
    shelfH_ = 0;
  }
  if (shelfY_ + h + 1 > kTextureSize) {
    stbtt_FreeSDF(sdf, nullptr);
    if (!full_) log::Warning("font: glyph texture is full; new characters draw blank");
    full_ = true;
    return false;
  }
  Bitmap& bm = texture_.bitmap;
  for (int y = 0; y < h; ++y) std::memcpy(bm.At(shelfX_, shelfY_ + y), sdf + y * w, static_cast<std::size_t>(w));
  stbtt_FreeSDF(sdf, nullptr);
  const float inv = 1.0f / static_cast<float>(kTextureSize);
  out.uv0 = {static_cast<float>(shelfX_) * inv, static_cast<float>(shelfY_) * inv};
  out.uv1 = {static_cast<float>(shelfX_ + w) * inv, static_cast<float>(shelfY_ + h) * inv};
  out.offset = {static_cast<float>(xoff), static_cast<float>(yoff)};
  out.size = {static_cast<float>(w), static_cast<float>(h)};
  shelfX_ += w + 1;
  shelfH_ = std::max(shelfH_, h);
  texture_.MarkDirty();
  return true;
}

Glyph Font::MakeBox() {
  Glyph g;
  if (faces_.empty()) {
    g.advance = kBasePixels * 0.6f;
    return g;
  }
  if (int idx = stbtt_FindGlyphIndex(&faces_[0]->info, static_cast<int>(kBoxCodepoint)); idx != 0) Rasterise(0, idx, g);
  return g;
}

const Glyph& Font::GetGlyph(char32_t cp) {
  if (auto it = glyphs_.find(cp); it != glyphs_.end()) return it->second;
  Glyph g;
  bool found = false;
  for (std::size_t f = 0; f < faces_.size() && !found; ++f) {
    if (int idx = stbtt_FindGlyphIndex(&faces_[f]->info, static_cast<int>(cp)); idx != 0) {
      found = true;
      Rasterise(static_cast<int>(f), idx, g);
    }
  }
  if (!found) {
    if (cp == kBoxCodepoint || cp == 0xFFFD)
      g = MakeBox();
    else
      g = GetGlyph(kBoxCodepoint);
  }
  return glyphs_.emplace(cp, g).first->second;
}

float Font::Kerning(const Glyph& a, char32_t ca, const Glyph& b, char32_t cb) const {
  if (a.face != b.face || faces_.empty()) return 0.0f;
  const Face& f = *faces_[static_cast<std::size_t>(a.face)];
  return static_cast<float>(stbtt_GetCodepointKernAdvance(&f.info, static_cast<int>(ca), static_cast<int>(cb))) * f.scale;
}

}  // namespace eng
