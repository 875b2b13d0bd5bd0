/*
 * Checks where a line of text may break, first on the break table alone and then on laid-out text.
 * The first test turns the result of FindLineBreaks into a string with bars, so a case reads as
 * the text itself and a failure shows the misplaced break. The second lays the same Text out
 * twice, in a very wide box and in a narrow one, and compares the two sizes. It relies on the
 * fonts that Text loads, while the first needs none.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/Font.hpp"
#include "platform/gfx/LineBreak.hpp"
#include "platform/ui/Graphic.hpp"

namespace eng {
namespace {

// The text with "|" before every character a line may begin with.
std::string Marked(const std::string& text) {
  // Holds one entry per character, not per byte, so the loop below moves two positions: DecodeUtf8
  // advances the byte offset i and the loop header advances index.
  std::vector<LineBreak> breaks;
  FindLineBreaks(text, breaks);
  std::string out;
  std::size_t index = 0;
  for (std::size_t i = 0; i < text.size(); ++index) {
    const std::size_t start = i;
    DecodeUtf8(text, i);
    // The entry belongs to the character about to be copied, so the bar goes before it: in "a\nb"
    // entry 2 is set and gives "a\n|b". Optional and mandatory breaks look the same here. The
    // bounds test lets a table that is too short reach the count check below.
    if (index < breaks.size() && breaks[index] != LineBreak::None) out += "|";
    out.append(text, start, i - start);
  }
  EXPECT_EQ(index, breaks.size()) << text;
  return out;
}

TEST(LineBreakTest, OpportunitiesByScript) {
  struct Case {
    const char* what;
    const char* text;
    const char* marked;
  };
  const Case cases[] = {
      {"English breaks after blanks", "Under Construction", "Under |Construction"},
      {"and after a hyphen", "well-known part", "well-|known |part"},
      {"a long word has no break", "Supercalifragilistic", "Supercalifragilistic"},
      {"Chinese between ideographs", "玻璃熔炉", "玻|璃|熔|炉"},
      {"never before a closing mark", "你好，世界！", "你|好，|世|界！"},
      {"nor after an opening bracket", "（玻璃）和", "（玻|璃）|和"},
      {"nor before an ideographic colon", "需要：玻璃", "需|要：|玻|璃"},
      {"mixed text", "Lv3 玻璃熔炉 Glass", "Lv3 |玻|璃|熔|炉 |Glass"},
      {"letters beside ideographs", "AD广告", "AD|广|告"},
      {"a number keeps its unit", "Away 5 s · paid for 00:05", "Away |5 s |· |paid |for |00:05"},
      {"and its Chinese unit", "离开 30 分钟", "离|开 |30 分|钟"},
      {"without a blank too", "收到12个玻璃", "收|到|12个|玻|璃"},
      {"percent and currency stay on the number", "costs $5 or 50%", "costs |$5 |or |50%"},
      {"a word after a number is not always a unit", "2 minutes or 3 glass", "2 minutes |or |3 |glass"},
      {"figures with separators", "Car 1 · 0/8 parts", "Car |1 |· |0/8 |parts"},
      {"a line feed is mandatory", "a\nb", "a\n|b"},
      {"a no-break space holds", "12\u00a0kg", "12\u00a0kg"},
  };
  for (const Case& c : cases) EXPECT_EQ(Marked(c.text), c.marked) << c.what;
}

// Laid out, Chinese wraps at the box like English does, without counting as a cut word (so
// shrink-to-fit leaves it alone), and a number never ends a line without its unit.
TEST(LineBreakTest, ChineseWrapsInsideTheBoxAndKeepsItsSize) {
  struct Case {
    const char* text;
    float width;
  };
  const Case cases[] = {
      {"工人把玻璃和金属从资源点运到正在建造的设施", 400},
      {"Both resource points get twice their stock.", 400},
      {"每个工人 2 分钟内走得快一倍", 300},
  };
  for (const Case& c : cases) {
    Text t;
    t.SetFontSize(40);
    // Leaves room to shrink from 40 to 20; without it the font size check at the end could not
    // fail.
    t.minFontSize = 20;
    t.SetText(c.text);
    t.Layout({5000, 1000}, {0.5f, 0.5f});
    // Kept now, because the next Layout replaces the preferred size.
    const float oneLine = t.preferredSize().y;
    t.Layout({c.width, 1000}, {0.5f, 0.5f});
    EXPECT_LE(t.preferredSize().x, c.width + 0.5f) << c.text;
    // Two lines are about twice the height of one, so 1.5 separates them without depending on the
    // exact line spacing.
    EXPECT_GT(t.preferredSize().y, oneLine * 1.5f) << "more than one line: " << c.text;
    EXPECT_EQ(t.shownFontSize(), 40.0f) << "wrapped, not shrunk: " << c.text;
  }
}

}  // namespace
}  // namespace eng
