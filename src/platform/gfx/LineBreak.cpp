#include "platform/gfx/LineBreak.hpp"

#include "platform/gfx/Font.hpp"

namespace eng {

namespace {

// The UAX #14 classes the shipped scripts use (AI, SA, XX and the like resolve to AL).
enum Cls : std::uint8_t { AL, BA, BB, B2, BK, CL, CM, CP, CR, EX, GL, HY, ID, IN, IS, LF, NS, NU, OP, PO, PR, QU, SP, SY, WJ, ZW };

bool In(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

Cls Ascii(char32_t c) {
  if (c >= '0' && c <= '9') return NU;
  switch (c) {
    case '\n': return LF;
    case '\r': return CR;
    case '\t': return BA;
    case '\v': case '\f': return BK;
    case ' ': return SP;
    case '!': case '?': return EX;
    case '"': case '\'': return QU;
    case '$': case '+': case '\\': return PR;
    case '%': return PO;
    case '(': case '[': case '{': return OP;
    case ')': case ']': return CP;
    case '}': return CL;
    case ',': case '.': case ':': case ';': return IS;
    case '-': return HY;
    case '/': return SY;
    case '|': return BA;
    default: return AL;
  }
}

// Small kana and the marks that lengthen or repeat: they never begin a line.
bool SmallKana(char32_t c) {
  switch (c) {
    case 0x3041: case 0x3043: case 0x3045: case 0x3047: case 0x3049: case 0x3063: case 0x3083: case 0x3085:
    case 0x3087: case 0x308E: case 0x3095: case 0x3096: case 0x30A1: case 0x30A3: case 0x30A5: case 0x30A7:
    case 0x30A9: case 0x30C3: case 0x30E3: case 0x30E5: case 0x30E7: case 0x30EE: case 0x30F5: case 0x30F6:
    case 0x30FB: case 0x30FC: case 0x30FD: case 0x30FE: case 0x309D: case 0x309E: case 0x3005: case 0x303B:
    case 0x301C: case 0x309B: case 0x309C: case 0x30A0:
      return true;
    default:
      return In(c, 0x31F0, 0x31FF);
  }
}

Cls Classify(char32_t c) {
  if (c < 0x80) return Ascii(c);
  switch (c) {
    case 0x85: return BK;
    case 0xA0: case 0x202F: case 0x2007: case 0x2011: case 0x034F: return GL;
    case 0xAD: case 0x2010: case 0x2013: case 0x3000: return BA;
    case 0xA1: case 0xBF: return OP;
    case 0xA2: case 0xB0: case 0x2030: case 0x2031: case 0x2032: case 0x2033: case 0x2103: case 0x2109: return PO;
    case 0xA3: case 0xA5: case 0x20AC: case 0x2116: return PR;
    case 0xAB: case 0xBB: case 0x2018: case 0x2019: case 0x201C: case 0x201D: case 0x2039: case 0x203A: return QU;
    case 0x2014: return B2;
    case 0x2024: case 0x2025: case 0x2026: return IN;
    case 0x200B: return ZW;
    case 0x2060: case 0xFEFF: return WJ;
    case 0x200D: return CM;
    case 0x2028: case 0x2029: return BK;
    case 0x203C: case 0x2047: case 0x2048: case 0x2049: return NS;
    // Ideographic punctuation.
    case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF61: case 0xFF64: return CL;
    case 0x3008: case 0x300A: case 0x300C: case 0x300E: case 0x3010: case 0x3014: case 0x3016: case 0x3018:
    case 0x301A: case 0x301D: case 0xFF08: case 0xFF3B: case 0xFF5B: case 0xFF5F: case 0xFF62: return OP;
    case 0x3009: case 0x300B: case 0x300D: case 0x300F: case 0x3011: case 0x3015: case 0x3017: case 0x3019:
    case 0x301B: case 0x301E: case 0x301F: case 0xFF09: case 0xFF3D: case 0xFF5D: case 0xFF60: case 0xFF63: return CL;
    case 0xFF01: case 0xFF1F: return EX;
    case 0xFF1A: case 0xFF1B: case 0xFF65: return NS;
    case 0xFF04: case 0xFFE1: case 0xFFE5: case 0xFFE6: return PR;
    case 0xFF05: case 0xFFE0: return PO;
    default: break;
  }
  if (In(c, 0x0300, 0x036F) || In(c, 0xFE00, 0xFE0F) || In(c, 0x1AB0, 0x1AFF) || In(c, 0x20D0, 0x20FF)) return CM;
  if (In(c, 0x20A0, 0x20CF)) return PR;
  if (SmallKana(c)) return NS;
  if (In(c, 0x2E80, 0x2FFF) || In(c, 0x3003, 0x303F) || In(c, 0x3040, 0x30FF) || In(c, 0x3100, 0x31FF) ||
      In(c, 0x3200, 0x4DBF) || In(c, 0x4E00, 0x9FFF) || In(c, 0xA000, 0xA4CF) || In(c, 0xAC00, 0xD7A3) ||
      In(c, 0xF900, 0xFAFF) || In(c, 0xFE30, 0xFE4F) || In(c, 0xFF01, 0xFF60) || In(c, 0xFF66, 0xFFDC) ||
      In(c, 0x1F000, 0x1FAFF) || In(c, 0x20000, 0x3FFFD))
    return ID;
  return AL;
}

bool Glued(Cls a, Cls b) {
  // Pairs that stay together with nothing between them (UAX #14 LB21b..LB30, simplified to the
  // classes above).
  switch (a) {
    case AL: return b == AL || b == NU || b == PR || b == PO || b == OP;
    case NU: return b == AL || b == NU || b == PO || b == PR || b == OP;
    case PR: return b == ID || b == AL || b == NU || b == OP;
    case PO: return b == AL || b == NU || b == OP;
    case ID: return b == PO;
    case IS: return b == NU || b == AL;
    case SY: return b == NU;
    case HY: return b == NU;
    case CL: case CP: return b == PO || b == PR || (a == CP && (b == AL || b == NU));
    default: return false;
  }
}

// Full-width opening brackets allow a break before them after letters and numbers (LB30 is for
// the narrow ones only).
bool NarrowOpen(char32_t c) { return c == '(' || c == '[' || c == '{'; }

// Latin unit words a number keeps after a blank ("5 s", "2 minutes", "40 kg").
bool IsUnitWord(std::string_view word) {
  static constexpr std::string_view kUnits[] = {"s",      "ms",      "min",    "mins",   "h",     "d",    "m",
                                                "km",     "cm",      "mm",     "kg",     "g",     "t",    "l",
                                                "ml",     "x",       "second", "seconds", "minute", "minutes",
                                                "hour",   "hours",   "day",    "days",   "sec",   "secs", "hr", "hrs"};
  for (std::string_view u : kUnits)
    if (word == u) return true;
  return false;
}

// The run of ASCII letters starting at `at`.
std::string_view WordAt(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') || (text[end] >= 'A' && text[end] <= 'Z'))) ++end;
  // A word that goes on in other letters ("sé") is not one of ours.
  if (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) return {};
  return text.substr(at, end - at);
}

}  // namespace

void FindLineBreaks(std::string_view text, std::vector<LineBreak>& out) {
  out.clear();
  Cls prev = BK;          // class of the previous character (combining marks take their base's)
  Cls lastSolid = BK;     // class of the last character before any run of spaces
  bool spaces = false;    // spaces between lastSolid and this character
  bool first = true;
  bool bareNumber = false;  // the last number stands alone (not the end of a word like "Lv3")
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t cp = DecodeUtf8(text, i);
    Cls cur = Classify(cp);
    LineBreak action = LineBreak::Allowed;
    if (first) {
      action = LineBreak::None;
      if (cur == CM) cur = AL;
    } else if (prev == BK || prev == LF || (prev == CR && cur != LF)) {
      action = LineBreak::Mandatory;
      if (cur == CM) cur = AL;
    } else if (cur == BK || cur == CR || cur == LF || cur == SP || cur == ZW) {
      action = LineBreak::None;
    } else if (lastSolid == ZW) {
      action = LineBreak::Allowed;
    } else if (cur == CM) {
      // A mark belongs to the character before it and takes its class (after a space: a letter).
      action = LineBreak::None;
      cur = prev == SP ? AL : prev;
    } else if (prev == WJ || prev == GL || cur == WJ || (cur == GL && prev != SP && prev != BA && prev != HY)) {
      action = LineBreak::None;
    } else if (cur == CL || cur == CP || cur == EX || cur == IS || cur == SY) {
      action = LineBreak::None;
    } else if (lastSolid == OP || (lastSolid == QU && cur == OP) || ((lastSolid == CL || lastSolid == CP) && cur == NS) ||
               (lastSolid == B2 && cur == B2)) {
      action = LineBreak::None;
    } else if (spaces && lastSolid == NU && bareNumber && (cur == ID || (cur == AL && IsUnitWord(WordAt(text, start))))) {
      action = LineBreak::None;  // a number keeps its unit
    } else if (spaces) {
      action = LineBreak::Allowed;
    } else if (cur == QU || prev == QU || cur == BA || cur == HY || cur == NS || cur == IN || prev == BB) {
      action = LineBreak::None;
    } else if (Glued(prev, cur) && !(cur == OP && !NarrowOpen(cp))) {
      action = LineBreak::None;
    } else if (prev == NU && bareNumber && cur == ID) {
      action = LineBreak::None;  // "12个", "2分钟"
      action = LineBreak::None;
    }
    out.push_back(action);
    first = false;
    if (cur == NU && prev != NU && prev != IS) bareNumber = prev != AL;
    if (cur == SP) {
      spaces = true;
    } else {
      spaces = false;
      lastSolid = cur;
    }
    prev = cur;
  }
}

}  // namespace eng
