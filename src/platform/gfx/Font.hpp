#pragma once
// Text glyphs: DejaVu Sans rasterised on demand with stb_truetype as signed-distance fields into
// one single-channel texture per face, so one rasterisation serves every text size sharply.
// Characters the face lacks come from a fallback face when the system has one (CJK fonts), else
// they draw as a hollow box: text never silently loses characters.
//
// Memory: each font file is read once and shared by both styles; the fallback (about 5 MB) is
// read only when a text first needs a character the primary face lacks. Once the glyph texture
// is uploaded only the driver holds it: new glyphs go in as patches, and a new GL context has
// every glyph rasterised again into the same places.
#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gfx/Texture.hpp"

namespace eng {

enum class FontStyle { Regular = 0, Bold = 1 };

/// One rasterised glyph. Metrics are in pixels at Font::kBasePixels, y down from the baseline.
struct Glyph {
  glm::vec2 uv0{0.0f}, uv1{0.0f};  // top-left, bottom-right on the font texture
  glm::vec2 offset{0.0f};          // quad top-left relative to the pen on the baseline
  glm::vec2 size{0.0f};            // quad size (0 for blanks)
  float advance = 0.0f;            // pen advance
  int face = 0;                    // which face drew it (kerning applies within one face only)
};

/// Decodes one UTF-8 character at `i` and advances `i`; malformed bytes yield U+FFFD.
char32_t DecodeUtf8(std::string_view text, std::size_t& i);

class Font {
 public:
  /// Em height in pixels at which glyphs are rasterised; texts of other sizes scale the quads.
  static constexpr float kBasePixels = 40.0f;
  /// Distance-field margin around each glyph in pixels (at kBasePixels); bounds outline widths.
  static constexpr int kSdfPadding = 5;
  /// Edge of the glyph texture in pixels.
  static constexpr int kTextureSize = 1024;
  /// Largest font file read, in bytes (64 MiB; the CJK collections are about 20 MB).
  static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

  /// True when `data` (`size` bytes) is a TrueType/OpenType font or collection whose table
  /// directory, tables, character maps and glyph offsets all lie inside the data: what
  /// stb_truetype reads without checking. Else false and `why` (when given) says what is wrong.
  static bool ValidateData(const unsigned char* data, std::size_t size, std::string* why);
  /// The first of `candidates` that is a valid font file; "" when none. Each file refused on
  /// the way (present but not a valid font) is logged as an error with its reason.
  static std::string FirstUsableFile(const std::vector<std::string>& candidates);

  /// Bytes of font files held now, every style together (each file counted once).
  static std::size_t HeldFileBytes();

  /// The face of that style (loaded on first use). Never null: when no font file is readable the
  /// font draws every character as a box.
  static Font& Get(FontStyle style);

  /// The glyph for a code point, rasterised on first use. Allocates only for new characters.
  const Glyph& GetGlyph(char32_t codepoint);
  /// Extra advance between two glyphs drawn by the same face, in base pixels.
  float Kerning(const Glyph& a, char32_t ca, const Glyph& b, char32_t cb) const;
  /// Vertical metrics in base pixels: ascent above the baseline (> 0), descent below (> 0),
  /// and the distance between baselines.
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }
  float lineHeight() const { return ascent_ + descent_ + lineGap_; }
  /// True when the primary face was loaded (false: only boxes).
  bool loaded() const { return !faces_.empty(); }

  Texture& texture() { return texture_; }
  ~Font();

 /// One loaded font file (internal).
  struct Face;

 private:
  explicit Font(FontStyle style);
  bool Rasterise(int face, int glyphIndex, Glyph& out);
  Glyph MakeBox();
  bool LoadFallback(char32_t needed);
  Bitmap RemakeTexture() const;

  // Where each rasterised glyph sits on the texture, to rasterise it there again.
  struct Placement {
    int face = 0, glyphIndex = 0, x = 0, y = 0;
  };

  std::vector<std::unique_ptr<Face>> faces_;
  bool fallbackTried_ = false;
  std::vector<Placement> placements_;
  std::unordered_map<char32_t, Glyph> glyphs_;
  Texture texture_;
  int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
  bool full_ = false;
  float ascent_ = 30.0f, descent_ = 10.0f, lineGap_ = 7.0f;
};

}  // namespace eng
