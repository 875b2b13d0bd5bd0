/*
 * Walks the outline of each glyph in a TrueType font before stb_truetype draws from it, and
 * refuses the font at the first one that leaves its data, contains itself or expands too far.
 * ValidateGlyphOutlines finds the tables and turns loca into byte offsets; OutlineCheck then
 * visits the glyphs through Points, which hands simple ones to SimplePoints and composite ones to
 * CompositePoints, and the latter calls Points again for each part. Results are kept per glyph, so
 * shared parts are walked once. The table bounds must have been checked before, as
 * Font::ValidateData does.
 */
#include "platform/gfx/FontValidator.hpp"

#include <cstdint>
#include <vector>

namespace eng {
namespace {


struct Table {
  std::uint64_t offset = 0, length = 0;
  bool present = false;
};

class OutlineCheck {
 public:
  // starts needs one entry more than there are glyphs, and so at least one. starts_ must stay
  // declared before points_ and heights_, whose sizes are taken from it.
  OutlineCheck(const unsigned char* glyf, std::uint64_t glyfLength, std::vector<std::uint64_t> starts)
      : glyf_(glyf),
        glyfLength_(glyfLength),
        starts_(std::move(starts)),
        points_(starts_.size() - 1, kUnvisited),
        heights_(starts_.size() - 1, 0) {}

  bool Run(std::string* why) {
    for (std::size_t g = 0; g + 1 < starts_.size(); ++g)
      if (Points(g, 1, why) == kFailed) return false;
    return true;
  }

 private:
  // Markers at the top of the 64-bit range, out of reach of real point counts, which are capped at
  // kMaxExpandedPoints.
  static constexpr std::uint64_t kUnvisited = ~std::uint64_t{0};
  static constexpr std::uint64_t kVisiting = kUnvisited - 1;
  static constexpr std::uint64_t kFailed = kUnvisited - 2;

  std::uint64_t Fail(std::string* why, std::size_t g, const std::string& what) {
    *why = "glyph " + std::to_string(g) + " " + what;
    return kFailed;
  }

  // Points of glyph `g` with its parts expanded, or kFailed; `depth` counts composite levels.
  std::uint64_t Points(std::size_t g, int depth, std::string* why) {
    // Still being expanded further up the call chain: if glyph 5 uses 7 and 7 uses 5, the second
    // visit to 5 ends here instead of recursing on.
    if (points_[g] == kVisiting) return Fail(why, g, "is made of itself");
    // A glyph of height 2 reached at depth 3 fills levels 3 and 4, hence 3 - 1 + 2 = 4 against the
    // limit.
    if (points_[g] != kUnvisited) {
      // Reached again through another glyph: its own levels below count from here too.
      if (depth - 1 + heights_[g] > GlyphOutlineLimits::kMaxCompositeDepth)
        return Fail(why, g, "nests composite glyphs more than " + std::to_string(GlyphOutlineLimits::kMaxCompositeDepth) + " deep");
      return points_[g];
    }
    const std::uint64_t at = starts_[g], end = starts_[g + 1];
    if (end < at) return Fail(why, g, "ends before it starts in the loca table");
    if (end > glyfLength_) return Fail(why, g, "lies outside the glyf table");
    // No data at all is a valid blank glyph, such as a space.
    if (end == at) return points_[g] = 0;
    if (end - at < 10) return Fail(why, g, "is shorter than its header");
    const unsigned char* p = glyf_ + at;
    const std::uint64_t len = end - at;
    const auto contours = static_cast<std::int16_t>(ReadU16BE(p));
    points_[g] = kVisiting;
    const std::uint64_t n = contours >= 0 ? SimplePoints(g, p, len, contours, why) : CompositePoints(g, p, len, depth, why);
    points_[g] = n;
    return n;
  }

  std::uint64_t SimplePoints(std::size_t g, const unsigned char* p, std::uint64_t len, int contours, std::string* why) {
    if (contours == 0) return 0;
    std::uint64_t pos = 10 + std::uint64_t(contours) * 2;
    if (pos + 2 > len) return Fail(why, g, "has contour ends past its data");
    // Contour ends must rise, or stb_truetype starts more contours than it made room for.
    std::uint64_t previous = 0;
    for (int c = 0; c < contours; ++c) {
      const std::uint64_t e = ReadU16BE(p + 10 + c * 2);
      if (c > 0 && e <= previous) return Fail(why, g, "has contour ends that do not rise");
      previous = e;
    }
    // Contour ends are point indices: 3 and 7 mean 8 points, the second contour holding 4 to 7.
    const std::uint64_t n = previous + 1;
    const bool lastIsSinglePoint = contours == 1 ? n == 1 : previous - ReadU16BE(p + 10 + (contours - 2) * 2) == 1;
    pos += 2 + ReadU16BE(p + pos);  // instructions
    std::uint64_t coordBytes = 0;
    // Lives outside the loop because its last value, the flags of the final point, is needed after
    // it.
    std::uint8_t flags = 0;
    for (std::uint64_t i = 0; i < n;) {
      if (pos >= len) return Fail(why, g, "has point flags past its data");
      flags = p[pos++];
      std::uint64_t repeat = 1;
      if (flags & 8) {
        if (pos >= len) return Fail(why, g, "has point flags past its data");
        repeat += p[pos++];
      }
      if (repeat > n - i) repeat = n - i;
      // Bytes per coordinate: one if short, otherwise none if unchanged from the previous point
      // and two if not. Flags 42 (2 + 8 + 32) with a repeat byte of 3 cover 4 points at 1 + 0
      // bytes, 4 bytes in all.
      const std::uint64_t x = (flags & 2) ? 1 : (flags & 16) ? 0 : 2;
      const std::uint64_t y = (flags & 4) ? 1 : (flags & 32) ? 0 : 2;
      coordBytes += repeat * (x + y);
      i += repeat;
    }
    if (pos + coordBytes > len) return Fail(why, g, "has coordinates past its data");
    // stb_truetype reads one point past the last when the last contour is one off-curve point.
    if (lastIsSinglePoint && !(flags & 1)) return Fail(why, g, "ends with a contour of one off-curve point");
    if (n > GlyphOutlineLimits::kMaxExpandedPoints) return Fail(why, g, "has more than " + std::to_string(GlyphOutlineLimits::kMaxExpandedPoints) + " points");
    return n;
  }

  std::uint64_t CompositePoints(std::size_t g, const unsigned char* p, std::uint64_t len, int depth, std::string* why) {
    if (depth > GlyphOutlineLimits::kMaxCompositeDepth)
      return Fail(why, g, "nests composite glyphs more than " + std::to_string(GlyphOutlineLimits::kMaxCompositeDepth) + " deep");
    std::uint64_t pos = 10, total = 0;
    // One level for the glyph itself; the parts below may raise it. Points needs the result when
    // the glyph is reached again at another depth.
    heights_[g] = 1;
    for (bool more = true; more;) {
      if (pos + 4 > len) return Fail(why, g, "has a part past its data");
      const std::uint16_t flags = ReadU16BE(p + pos);
      const std::size_t part = ReadU16BE(p + pos + 2);
      pos += 4;
      if (!(flags & 2)) return Fail(why, g, "places a part by matching points (not supported)");
      pos += (flags & 1) ? 4 : 2;
      // Part records vary in length: flags 11 (1 + 2 + 8) mean 4 bytes of flags and glyph index, 4
      // of offsets and 2 of scale, 10 in all.
      pos += (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
      if (pos > len) return Fail(why, g, "has a part past its data");
      if (part + 1 >= starts_.size()) return Fail(why, g, "is made of glyph " + std::to_string(part) + ", which does not exist");
      const std::uint64_t n = Points(part, depth + 1, why);
      if (n == kFailed) return kFailed;
      if (heights_[part] + 1 > heights_[g]) heights_[g] = heights_[part] + 1;
      // Each use counts, though the part is walked once: a part of 50 points placed twice adds
      // 100.
      total += n;
      if (total > GlyphOutlineLimits::kMaxExpandedPoints)
        return Fail(why, g, "expands to more than " + std::to_string(GlyphOutlineLimits::kMaxExpandedPoints) + " points");
      more = (flags & 32) != 0;
    }
    return total;
  }

  const unsigned char* glyf_;
  std::uint64_t glyfLength_;
  std::vector<std::uint64_t> starts_;  // glyph g lies at [starts_[g], starts_[g + 1]) in glyf
  std::vector<std::uint64_t> points_;  // per glyph: kUnvisited, kVisiting, or its expanded points
  std::vector<int> heights_;           // per glyph: composite levels from it down (0: simple)
};

}  // namespace

bool ValidateGlyphOutlines(const unsigned char* data, std::size_t size, std::string* why) {
  std::string ignored;
  if (!why) why = &ignored;
  if (!data || size < 12) return true;  // the directory check refuses these
  std::uint64_t start = 0;
  if (ReadU32BE(data) == 0x74746366u) start = ReadU32BE(data + 12);  // "ttcf": face 0
  const unsigned char* sfnt = data + start;
  const std::uint16_t numTables = ReadU16BE(sfnt + 4);
  Table head, maxp, loca, glyf;
  bool cff = false;
  for (std::uint16_t i = 0; i < numTables; ++i) {
    const unsigned char* e = sfnt + 12 + std::size_t{i} * 16;
    const Table t{ReadU32BE(e + 8), ReadU32BE(e + 12), true};
    switch (ReadU32BE(e)) {
      case 0x68656164u: head = t; break;  // head
      case 0x6D617870u: maxp = t; break;  // maxp
      case 0x6C6F6361u: loca = t; break;  // loca
      case 0x676C7966u: glyf = t; break;  // glyf
      case 0x43464620u: cff = true; break;
      default: break;
    }
  }
  // Nothing to walk here: CFF outlines are not stored in glyf, and a font without CFF that lacks
  // one of these tables is refused by ValidateData.
  if (cff || !head.present || !maxp.present || !loca.present || !glyf.present) return true;
  const std::uint64_t numGlyphs = ReadU16BE(data + maxp.offset + 4);
  const bool longOffsets = ReadU16BE(data + head.offset + 50) != 0;
  if (loca.length < (numGlyphs + 1) * (longOffsets ? 4 : 2)) {
    *why = "loca table shorter than its glyph count";
    return false;
  }
  std::vector<std::uint64_t> starts(numGlyphs + 1);
  for (std::uint64_t g = 0; g <= numGlyphs; ++g) {
    const unsigned char* p = data + loca.offset + g * (longOffsets ? 4 : 2);
    starts[g] = longOffsets ? ReadU32BE(p) : std::uint64_t{ReadU16BE(p)} * 2;
  }
  return OutlineCheck(data + glyf.offset, glyf.length, std::move(starts)).Run(why);
}

}  // namespace eng
