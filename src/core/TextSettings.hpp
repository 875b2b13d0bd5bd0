#pragma once
// The player's large-text switch, kept in the save store and applied to every text of the
// interface the moment it changes.
namespace cw {

class TextSettings {
 public:
  /// Save key: 1 large text, 0 as designed; absent reads as off.
  static constexpr const char* LARGE_TEXT_KEY = "SETTINGS_LARGE_TEXT";
  /// How much larger the texts are with the switch on.
  static constexpr float kLargeScale = 1.25f;

  static bool LargeText();
  static void SetLargeText(bool on);
  /// Applies the stored switch (the game's start).
  static void Apply();
};

}  // namespace cw
