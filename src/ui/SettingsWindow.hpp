#pragma once
// The settings window, opened from the gear on the main screen: sound effects and music on or
// off (saved and applied at once, core/SoundSettings.hpp), large text (core/TextSettings.hpp), the
// language (core/LanguageSetting.hpp) and the game's version. Its rows sit
// in one vertical list ("Root/Rows"), so a new setting is one more row.
#include <string_view>

#include "ui/BaseWindow.hpp"

namespace eng {
class Button;
class Image;
class Text;
}  // namespace eng

namespace cw {

class SettingsWindow : public BaseWindowWrapper<SettingsWindow> {
 public:
  eng::Button* BackButton() override { return btnClose_; }
  static constexpr const char* kClosePath = "Root/Top/btnClose";
  static constexpr const char* kEffectsPath = "Root/Rows/Effects/btnToggle";
  static constexpr const char* kMusicPath = "Root/Rows/Music/btnToggle";
  static constexpr const char* kLargeTextPath = "Root/Rows/LargeText/btnToggle";
  /// The language row's button: it shows the language in its own words and moves to the next.
  static constexpr const char* kLanguagePath = "Root/Rows/Language/btnToggle";
  /// Below each toggle button: its caption ("On" / "Off").
  static constexpr const char* kToggleTextPath = "Text";
  static constexpr const char* kVersionPath = "Root/Version";
  /// The game's version as the window shows it.
  static std::string_view Version();

  void InitCtrl() override;
  void OnPreOpen() override;
  void InitMsg() override;
  void ClearMsg() override;

  void OnEffectsClick();
  void OnMusicClick();
  void OnLargeTextClick();
  /// Switches to the next shipped language: saved, and every window shows it at once.
  void OnLanguageClick();
  /// Shows every switch as stored.
  void Refresh();

 private:
  struct Toggle {
    eng::Button* button = nullptr;
    eng::Image* image = nullptr;
    eng::Text* caption = nullptr;
    int listener = 0;
    void Show(bool on) const;
  };
  Toggle effects_;
  Toggle music_;
  Toggle largeText_;
  Toggle language_;
  eng::Text* version_ = nullptr;
  eng::Button* btnClose_ = nullptr;
  int closeListener_ = 0;
};

}  // namespace cw
