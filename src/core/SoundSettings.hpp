#pragma once
// The player's two sound switches (effects, music), kept in the save store and applied to the
// audio service the moment they change. Effects off also stops the phone's vibrations.
namespace cw {

class SoundSettings {
 public:
  /// Save keys: 1 on, 0 off; absent reads as on.
  static constexpr const char* EFFECTS_KEY = "SETTINGS_SOUND_EFFECTS";
  static constexpr const char* MUSIC_KEY = "SETTINGS_MUSIC";

  static bool EffectsOn();
  static bool MusicOn();
  static void SetEffectsOn(bool on);
  static void SetMusicOn(bool on);
  /// Applies the stored switches (the game's start).
  static void Apply();
};

}  // namespace cw
