#pragma once
// Where the system keeps the fonts the game draws with, asked of fontconfig on the desktop.
//
// Contract: the answer is a list of font files, best first, that fontconfig says have the family
// (DejaVu Sans, regular or bold) or cover Simplified Chinese; a file that no longer exists is
// left out. Empty when fontconfig has no such font, or in the browser (no fontconfig: the page
// ships its own subset at the fixed paths the font loader tries after these). Asking costs about
// ten milliseconds with fontconfig's cache warm, so the answers are found once per process.
#include <string>
#include <vector>

namespace eng {

enum class FontNeed {
  Regular,  ///< DejaVu Sans, book weight: every Latin text
  Bold,     ///< DejaVu Sans Bold: titles, buttons
  Chinese,  ///< any face covering Simplified Chinese: the fallback for characters DejaVu lacks
};

struct SystemFontSet {
  std::vector<std::string> regular, bold, chinese;
  const std::vector<std::string>& For(FontNeed need) const {
    return need == FontNeed::Bold ? bold : need == FontNeed::Chinese ? chinese : regular;
  }
};

/// Asks fontconfig now (the configuration `FONTCONFIG_FILE` names, else the system's).
SystemFontSet FindSystemFonts();
/// The process's answer: FindSystemFonts() on the first call, kept after. Thread-safe.
const std::vector<std::string>& SystemFontFiles(FontNeed need);

}  // namespace eng
