#pragma once
// Where a text may be broken across lines: the Unicode line-breaking rules (UAX #14) for the
// scripts the game ships (Latin, digits, Chinese and Japanese ideographs and kana, Hangul, their
// punctuation and symbols), so Chinese breaks between ideographs but never before "，" or "。",
// and English only between words.
//
// One tailoring: a number keeps its unit ("40 kg", "5 s", "2 minutes", "30 分钟", "12个"): no
// break between a number standing alone and a following ideograph or Latin unit word (a short
// list: s, min, h, kg, minutes ...), blanks between them or not. "Lv3 Glass" still breaks.
// Not covered (not shipped): South-East Asian dictionary breaks, Hebrew, Indic clusters, emoji
// modifier sequences; their characters break like letters.
#include <cstdint>
#include <string_view>
#include <vector>

namespace eng {

enum class LineBreak : std::uint8_t {
  None,       // the text must not break before this character
  Allowed,    // a line may start with this character
  Mandatory,  // a line starts here (after a line feed)
};

/// One entry per code point of the UTF-8 `text` (malformed bytes count as one U+FFFD each):
/// whether a line may begin with it. The first entry is always None. `out` is cleared first and
/// keeps its storage, so laying a text out again allocates nothing.
void FindLineBreaks(std::string_view text, std::vector<LineBreak>& out);

}  // namespace eng
