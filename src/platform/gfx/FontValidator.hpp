#pragma once
// The glyph outlines of a TrueType font, checked before stb_truetype draws them: it follows a
// composite glyph's parts without a depth limit and without bounds, so a glyph made of itself
// recurses until the stack is gone, and a part placed by matching points trips its assertion.
#include <cstddef>
#include <cstdint>
#include <string>

namespace eng {

/// Font files store their numbers big-endian; `p` must have 4 (2) readable bytes.
inline std::uint32_t ReadU32BE(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
inline std::uint16_t ReadU16BE(const unsigned char* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

struct GlyphOutlineLimits {
  /// Composite glyphs nested at most this deep (real fonts use 1 to 3 levels). [Limit: >= 1]
  static constexpr int kMaxCompositeDepth = 8;
  /// Points of one glyph with all its parts expanded; stb_truetype allocates them at once.
  static constexpr unsigned long long kMaxExpandedPoints = 1u << 16;
};

/// True when every glyph in the font's glyf table lies inside its own loca range and reads there
/// only: simple glyphs' contours, flags and coordinates, composite glyphs' parts, which must name
/// existing glyphs, be placed by offsets, form no cycle and stay within the limits above. Fonts
/// with CFF outlines or without glyf/loca pass (stb_truetype bounds CFF itself). `data` must
/// already have passed the table-directory check (Font::ValidateData). Else false and `why`.
bool ValidateGlyphOutlines(const unsigned char* data, std::size_t size, std::string* why);

}  // namespace eng
