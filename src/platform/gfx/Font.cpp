/*
 * Turns code points into signed-distance glyphs on one texture per style. Font::Get builds a
 * style's Font, whose constructor takes the first file that passes LoadFace: size check, read,
 * ValidateData, and only then stb_truetype. GetGlyph answers from its cache or searches the faces
 * in order, loading the fallback on demand, and has Rasterise place new glyphs on the texture.
 * Placements are recorded so that RemakeTexture can draw the same glyphs at the same spots, which
 * keeps cached texture coordinates valid. File bytes are shared between faces through a list of
 * weak pointers.
 */
#include "platform/gfx/Font.hpp"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gfx/FontLookup.hpp"
#include "platform/gfx/FontValidator.hpp"
#include "platform/log/Log.hpp"

namespace eng {

// The caller must pass i < s.size(), as the lead byte is read without a test. Its high bits give
// the number of continuation bytes, each adding six bits: C3 A9 starts as 3, becomes (3 << 6) |
// 0x29 = 0xE9 and moves i by 2. i moves forward on every path, so a loop over a text ends.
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
    // Stops on the offending byte, not after it, so that it is decoded afresh: C3 41 gives U+FFFD
    // and then 'A'.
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
  std::shared_ptr<const std::vector<unsigned char>> data;  // the file, shared by every style
  // Points into the bytes of data, so data has to stay alive and unchanged as long as the face is
  // used.
  stbtt_fontinfo info{};
  float scale = 1.0f;
};

namespace {
// The last resort after fontconfig: where Debian puts the packages the game depends on, and where
// the browser page mounts its own subsets.
const char* const kRegularFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
const char* const kBoldFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
const char* const kFallbackFiles[] = {
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
    "/usr/share/fonts/truetype/arphic/uming.ttc"};
constexpr char32_t kBoxCodepoint = 0x25A1;  // WHITE SQUARE, drawn for characters no face has
// Field value on the outline itself; larger is inside, smaller outside. kDistScale divides it by
// the padding, 128 / 5 = 25.6 per pixel, so the field reaches 0 at 5 pixels out, where the margin
// ends.
constexpr unsigned char kOnEdge = 128;
constexpr float kDistScale = static_cast<float>(kOnEdge) / static_cast<float>(Font::kSdfPadding);


// Font files read so far, by path. Each is read once, at its exact size, however many styles use
// it (the CJK fallback is 5 MB); the fonts live as long as the process, and so do these.
using FontFiles = std::vector<std::pair<std::string, std::weak_ptr<const std::vector<unsigned char>>>>;
FontFiles& ReadFiles() {
  static auto* files = new FontFiles();  // never destroyed: the fonts outlive every static
  return *files;
}

// The bytes go with the last face that holds them. An entry is reused only if it is alive and its
// size equals the one just asked of the file system, so a file replaced by one of another length
// is read afresh.
std::shared_ptr<const std::vector<unsigned char>> ReadFontFile(const std::string& path, std::uintmax_t size) {
  FontFiles& files = ReadFiles();
  for (const auto& [name, data] : files)
    if (name == path)
      if (auto shared = data.lock(); shared && shared->size() == size) return shared;
  auto data = std::make_shared<std::vector<unsigned char>>(static_cast<std::size_t>(size));
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(data->data()), static_cast<std::streamsize>(size));
  // A failed open leaves gcount at 0, and the empty result is then refused by ValidateData.
  data->resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));  // a file that shrank meanwhile
  std::erase_if(files, [](const auto& f) { return f.second.expired(); });
  files.emplace_back(path, data);
  return data;
}

// stb_truetype comes last because it follows the font's offsets without checking them. On failure
// the result is null and why, which must not be null here, holds the reason.
std::unique_ptr<Font::Face> LoadFace(const std::string& path, std::string* why) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    *why = "not a file";
    return nullptr;
  }
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > Font::kMaxFileBytes) {
    *why = ec ? "cannot read" : "larger than " + std::to_string(Font::kMaxFileBytes >> 20) + " MB";
    return nullptr;
  }
  auto face = std::make_unique<Font::Face>();
  face->data = ReadFontFile(path, size);
  if (!Font::ValidateData(face->data->data(), face->data->size(), why)) return nullptr;
  const int offset = stbtt_GetFontOffsetForIndex(face->data->data(), 0);
  if (offset < 0 || !stbtt_InitFont(&face->info, face->data->data(), offset)) {
    *why = "not a font stb_truetype can read";
    return nullptr;
  }
  // The height runs from ascent to descent: with 1500 and -500 font units the scale is 40 / 2000 =
  // 0.02 pixels per unit.
  face->scale = stbtt_ScaleForPixelHeight(&face->info, Font::kBasePixels);
  return face;
}

// The first candidate that loads; every one refused on the way is logged with its reason.
std::unique_ptr<Font::Face> FirstFace(const std::vector<std::string>& candidates, std::string* chosen) {
  for (const std::string& f : candidates) {
    std::string why;
    if (auto face = LoadFace(f, &why)) {
      if (chosen) *chosen = f;
      return face;
    }
    // Compares with LoadFace's own wording, so the two strings must change together. Paths that do
    // not exist are passed over silently.
    if (why != "not a file") log::Error("font: " + f + " refused: " + why);
  }
  return nullptr;
}
}  // namespace

Font::Font(FontStyle style) {
  texture_.bitmap = Bitmap(kTextureSize, kTextureSize, 1);
  texture_.linear = true;
  // The callback keeps a bare this, so the Font must stay at one address as long as its texture
  // can call it.
  texture_.SetRemake([this] { return RemakeTexture(); });
  const bool bold = style == FontStyle::Bold;
  std::vector<std::string> files = SystemFontFiles(bold ? FontNeed::Bold : FontNeed::Regular);
  if (bold) files.insert(files.end(), std::begin(kBoldFiles), std::end(kBoldFiles));
  else files.insert(files.end(), std::begin(kRegularFiles), std::end(kRegularFiles));
  if (auto face = FirstFace(files, nullptr)) faces_.push_back(std::move(face));
  if (faces_.empty()) {
    log::Error(std::string("font: DejaVu Sans") + (bold ? " Bold" : "") +
               " not found through fontconfig nor in /usr/share/fonts/truetype/dejavu (Debian's fonts-dejavu-core); "
               "texts draw as boxes");
    // The metrics keep their initial values here, 30 + 10 + 7 = 47 pixels per line, so layout
    // still gets a line height.
    return;
  }
  int a = 0, d = 0, g = 0;
  stbtt_GetFontVMetrics(&faces_[0]->info, &a, &d, &g);
  const float s = faces_[0]->scale;
  ascent_ = static_cast<float>(a) * s;
  descent_ = static_cast<float>(-d) * s;
  lineGap_ = static_cast<float>(g) * s;
}

// Defined here, where Face is complete: unique_ptr cannot delete the incomplete type the header
// declares.
Font::~Font() = default;

// The fallback face, read the first time a character is missing from the primary one: a game
// played in English never holds the 5 MB CJK font. False when there is none.
bool Font::LoadFallback(char32_t needed) {
  // A later call only reports the first outcome. Without a primary face nothing is loaded, since
  // the fallback has to land at index 1, where GetGlyph looks for it.
  if (fallbackTried_ || faces_.empty()) return faces_.size() > 1;
  fallbackTried_ = true;
  std::vector<std::string> fallbacks = SystemFontFiles(FontNeed::Chinese);
  fallbacks.insert(fallbacks.end(), std::begin(kFallbackFiles), std::end(kFallbackFiles));
  std::string chosen;
  if (auto face = FirstFace(fallbacks, &chosen)) {
    faces_.push_back(std::move(face));
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(needed));
    log::Info("font: " + chosen + " draws what the primary face lacks (first needed: " + code + ")");
    return true;
  }
  log::Warning("font: no face covering Chinese found through fontconfig nor in /usr/share/fonts (Debian's "
               "fonts-wqy-microhei); Chinese texts draw as boxes");
  return false;
}

// Must call stb_truetype with the same scale, padding and edge values as Rasterise. Another
// setting would change a glyph's size or field, and it would no longer match its place and its
// cached coordinates.
Bitmap Font::RemakeTexture() const {
  Bitmap bm(kTextureSize, kTextureSize, 1);
  for (const Placement& p : placements_) {
    const Face& fc = *faces_[static_cast<std::size_t>(p.face)];
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&fc.info, fc.scale, p.glyphIndex, kSdfPadding, kOnEdge, kDistScale, &w, &h, &xoff, &yoff);
    if (!sdf) continue;
    for (int y = 0; y < h; ++y) std::memcpy(bm.At(p.x, p.y + y), sdf + y * w, static_cast<std::size_t>(w));
    stbtt_FreeSDF(sdf, nullptr);
  }
  return bm;
}

std::string Font::FirstUsableFile(const std::vector<std::string>& candidates) {
  std::string chosen;
  FirstFace(candidates, &chosen);
  return chosen;
}

bool Font::ValidateData(const unsigned char* data, std::size_t size, std::string* why) {
  std::string ignored;
  if (!why) why = &ignored;
  auto fail = [&](const std::string& w) {
    *why = w;
    return false;
  };
  // Every read stb_truetype makes at load and per glyph goes through the table directory and
  // the offsets in it; checked here against the real size, in 64 bits so nothing wraps.
  if (!data || size < 12) return fail("empty or truncated (" + std::to_string(size) + " bytes)");
  std::uint64_t start = 0;
  if (ReadU32BE(data) == 0x74746366u) {  // "ttcf": a collection, face 0 is used
    if (size < 16 || ReadU32BE(data + 8) == 0) return fail("truncated font collection");
    start = ReadU32BE(data + 12);
    if (start + 12 > size) return fail("font collection points past the end of the file");
  }
  const unsigned char* sfnt = data + start;
  const std::uint32_t tag = ReadU32BE(sfnt);
  if (tag != 0x00010000u && tag != 0x74727565u /*true*/ && tag != 0x4F54544Fu /*OTTO*/) return fail("not a TrueType or OpenType font");
  const std::uint16_t numTables = ReadU16BE(sfnt + 4);
  if (start + 12 + std::uint64_t{numTables} * 16 > size) return fail("table directory runs past the end of the file");
  struct Table {
    std::uint64_t offset = 0, length = 0;
    bool present = false;
  };
  Table head, hhea, hmtx, maxp, cmap, loca, glyf, cff;
  for (std::uint16_t i = 0; i < numTables; ++i) {
    const unsigned char* e = sfnt + 12 + std::size_t{i} * 16;
    // Table offsets count from the start of the data, not of the face, in a collection too; that
    // is why later reads add them to data and not to sfnt.
    const std::uint64_t off = ReadU32BE(e + 8), len = ReadU32BE(e + 12);
    if (off + len > size) return fail("table " + std::string(reinterpret_cast<const char*>(e), 4) + " runs past the end of the file");
    Table t{off, len, true};
    switch (ReadU32BE(e)) {
      case 0x68656164u: head = t; break;  // head
      case 0x68686561u: hhea = t; break;  // hhea
      case 0x686D7478u: hmtx = t; break;  // hmtx
      case 0x6D617870u: maxp = t; break;  // maxp
      case 0x636D6170u: cmap = t; break;  // cmap
      case 0x6C6F6361u: loca = t; break;  // loca
      case 0x676C7966u: glyf = t; break;  // glyf
      case 0x43464620u: cff = t; break;   // "CFF "
      default: break;
    }
  }
  // These minimum lengths cover the fixed fields read further down: head up to byte 52, hhea up to
  // 36, maxp up to 6 and cmap up to 4. Reading a new field may need a larger minimum.
  if (!head.present || head.length < 54) return fail("missing or short head table");
  if (!hhea.present || hhea.length < 36) return fail("missing or short hhea table");
  if (!maxp.present || maxp.length < 6) return fail("missing or short maxp table");
  if (!cmap.present || cmap.length < 4) return fail("missing or short cmap table");
  if (!hmtx.present) return fail("missing hmtx table");
  const std::uint64_t numGlyphs = ReadU16BE(data + maxp.offset + 4);
  // Glyphs with a full metric take 4 bytes, the others 2: 100 glyphs with 80 full metrics need 320
  // + 40 = 360 bytes. numHMetrics > numGlyphs has to be refused first, as the unsigned subtraction
  // would wrap.
  const std::uint64_t numHMetrics = ReadU16BE(data + hhea.offset + 34);
  if (numHMetrics == 0 || numHMetrics > numGlyphs || hmtx.length < numHMetrics * 4 + (numGlyphs - numHMetrics) * 2)
    return fail("hmtx table shorter than its glyph count");
  // Character map: every subtable inside the table, with its own length inside too.
  const std::uint16_t numSub = ReadU16BE(data + cmap.offset + 2);
  if (4 + std::uint64_t{numSub} * 8 > cmap.length) return fail("cmap directory runs past its table");
  for (std::uint16_t i = 0; i < numSub; ++i) {
    const std::uint64_t sub = ReadU32BE(data + cmap.offset + 4 + std::size_t{i} * 8 + 4);
    if (sub + 4 > cmap.length) return fail("cmap subtable outside its table");
    const unsigned char* st = data + cmap.offset + sub;
    const std::uint16_t format = ReadU16BE(st);
    std::uint64_t len = 0;
    if (format == 12 || format == 13) {
      if (sub + 16 > cmap.length) return fail("cmap subtable outside its table");
      len = ReadU32BE(st + 4);
      if (len < 16 + std::uint64_t{ReadU32BE(st + 12)} * 12) return fail("cmap subtable shorter than its groups");
    } else if (format == 0 || format == 4 || format == 6) {
      len = ReadU16BE(st + 2);
      if (format == 4 && (len < 14 || len < 16 + std::uint64_t{ReadU16BE(st + 6)} * 4)) return fail("cmap subtable shorter than its segments");
      if (format == 6 && (sub + 10 > cmap.length || len < 10 + std::uint64_t{ReadU16BE(st + 8)} * 2)) return fail("cmap subtable shorter than its entries");
    } else {
      continue;  // formats stb_truetype does not read
    }
    if (sub + len > cmap.length) return fail("cmap subtable runs past its table");
  }
  if (cff.present) return true;  // outlines in CFF: stb_truetype bounds its own reads there
  if (!loca.present || !glyf.present) return fail("no glyph outlines (glyf/loca)");
  const bool longOffsets = ReadU16BE(data + head.offset + 50) != 0;
  // One entry more than there are glyphs, because a glyph ends where the next one starts.
  if (loca.length < (numGlyphs + 1) * (longOffsets ? 4 : 2)) return fail("loca table shorter than its glyph count");
  for (std::uint64_t g = 0; g <= numGlyphs; ++g) {
    const unsigned char* p = data + loca.offset + g * (longOffsets ? 4 : 2);
    // Short entries store half the offset: a stored 100 means byte 200.
    const std::uint64_t at = longOffsets ? ReadU32BE(p) : std::uint64_t{ReadU16BE(p)} * 2;
    if (at > glyf.length) return fail("glyph " + std::to_string(g) + " lies outside the glyf table");
  }
  return ValidateGlyphOutlines(data, size, why);
}

// Counts capacity, not size, as a file that came up short keeps its larger allocation. Entries
// whose faces are gone add nothing.
std::size_t Font::HeldFileBytes() {
  std::size_t bytes = 0;
  for (const auto& [name, data] : ReadFiles())
    if (auto held = data.lock()) bytes += held->capacity();
  return bytes;
}

Font& Font::Get(FontStyle style) {
  static Font* fonts[2] = {nullptr, nullptr};  // process-long, like the GL objects they feed
  Font*& f = fonts[static_cast<int>(style)];
  if (!f) f = new Font(style);
  return *f;
}

// Returns false only when the texture has no room. The advance is set before that, so such a
// glyph, like a blank one, still moves the pen while its size stays 0.
bool Font::Rasterise(int face, int glyphIndex, Glyph& out) {
  Face& fc = *faces_[static_cast<std::size_t>(face)];
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&fc.info, glyphIndex, &adv, &lsb);
  out.advance = static_cast<float>(adv) * fc.scale;
  out.face = face;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* sdf = stbtt_GetGlyphSDF(&fc.info, fc.scale, glyphIndex, kSdfPadding, kOnEdge, kDistScale, &w, &h, &xoff, &yoff);
  if (!sdf) return true;  // a blank (space): advance only
  // Shelves fill from left to right with a gap of one pixel, which keeps linear filtering from
  // mixing neighbours. A glyph 30 wide fits up to x = 993, as 993 + 31 = 1024; beyond that a new
  // shelf opens below the tallest glyph of the current one.
  if (shelfX_ + w + 1 > kTextureSize) {
    shelfX_ = 1;
    shelfY_ += shelfH_ + 1;
    shelfH_ = 0;
  }
  if (shelfY_ + h + 1 > kTextureSize) {
    stbtt_FreeSDF(sdf, nullptr);
    // full_ only silences repeated warnings: later glyphs are still tried, and a smaller one may
    // fit.
    if (!full_) log::Warning("font: glyph texture is full; new characters draw blank");
    full_ = true;
    return false;
  }
  texture_.Patch(shelfX_, shelfY_, w, h, sdf);
  stbtt_FreeSDF(sdf, nullptr);
  placements_.push_back(Placement{face, glyphIndex, shelfX_, shelfY_});
  const float inv = 1.0f / static_cast<float>(kTextureSize);
  out.uv0 = {static_cast<float>(shelfX_) * inv, static_cast<float>(shelfY_) * inv};
  out.uv1 = {static_cast<float>(shelfX_ + w) * inv, static_cast<float>(shelfY_ + h) * inv};
  out.offset = {static_cast<float>(xoff), static_cast<float>(yoff)};
  out.size = {static_cast<float>(w), static_cast<float>(h)};
  shelfX_ += w + 1;
  shelfH_ = std::max(shelfH_, h);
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

// References stay valid: an unordered_map does not move its elements when it grows, and nothing is
// erased from glyphs_. A character no face has is cached too, so it is searched for once.
const Glyph& Font::GetGlyph(char32_t cp) {
  if (auto it = glyphs_.find(cp); it != glyphs_.end()) return it->second;
  Glyph g;
  bool found = false;
  // With one face loaded and cp not in it, f becomes 1, the size test fails and LoadFallback
  // appends faces_[1], which the body then searches. Without any face the loop ends at f = 0.
  // found is tested first, so a character already found does not trigger the load.
  for (std::size_t f = 0; !found && (f < faces_.size() || (f == 1 && LoadFallback(cp))); ++f) {
    if (int idx = stbtt_FindGlyphIndex(&faces_[f]->info, static_cast<int>(cp)); idx != 0) {
      found = true;
      Rasterise(static_cast<int>(f), idx, g);
    }
  }
  if (!found) {
    // Ends the recursion: the box must not ask GetGlyph for the box. Other characters copy the
    // cached box glyph and so share its place on the texture.
    if (cp == kBoxCodepoint || cp == 0xFFFD)
      g = MakeBox();
    else
      g = GetGlyph(kBoxCodepoint);
  }
  return glyphs_.emplace(cp, g).first->second;
}

// Kerning values belong to one face, so a pair across two faces gets none. The empty test is
// needed because glyphs made without a face also carry face 0.
float Font::Kerning(const Glyph& a, char32_t ca, const Glyph& b, char32_t cb) const {
  if (a.face != b.face || faces_.empty()) return 0.0f;
  const Face& f = *faces_[static_cast<std::size_t>(a.face)];
  return static_cast<float>(stbtt_GetCodepointKernAdvance(&f.info, static_cast<int>(ca), static_cast<int>(cb))) * f.scale;
}

}  // namespace eng
