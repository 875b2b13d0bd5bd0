#pragma once
// Which language the player reads. A run starts in the --lang option's language when given (that
// run only, nothing saved), else in the one the player chose in the settings window (saved),
// else in the system's (LANG / LC_MESSAGES on the desktop, navigator.language in the browser),
// else in English. A choice in the settings window is saved and applies at once: texts bound to
// keys follow by themselves, and LangChange tells the views that write texts to write again.
#include <string>
#include <string_view>

namespace cw {

class LanguageSetting {
 public:
  /// Save key: the language chosen in the settings window ("en", "zh-Hans"); absent: the
  /// system's. A saved language that is no longer shipped reads as absent.
  static constexpr const char* KEY = "SETTINGS_LANGUAGE";

  /// The language a run starts in (see above); `option` and `systemLocale` may be empty.
  static std::string Choose(std::string_view option, std::string_view systemLocale);
  /// Switches to Choose(...) (the game's start; no message: nothing is on screen yet).
  static void Apply(std::string_view option, std::string_view systemLocale);
  /// The player's choice: saved, applied, and LangChange sent. False when not shipped.
  static bool Set(std::string_view language);
  /// The next shipped language after the current one (the settings row's button cycles them).
  static std::string Next();
  /// The desktop's locale for messages: LC_ALL, else LC_MESSAGES, else LANG ("" when none).
  static std::string DesktopLocale();
};

}  // namespace cw
