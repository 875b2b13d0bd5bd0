/*
 * Ties two stored switches to the audio buses, with haptics following the effects switch; the
 * setters update store and services together.
 */
#include "core/SoundSettings.hpp"

#include "core/LocalSave.hpp"
#include "platform/audio/Audio.hpp"
#include "platform/haptics/Haptics.hpp"

namespace cw {

bool SoundSettings::EffectsOn() { return LocalSave::GetInt(EFFECTS_KEY, 1) != 0; }
bool SoundSettings::MusicOn() { return LocalSave::GetInt(MUSIC_KEY, 1) != 0; }

void SoundSettings::SetEffectsOn(bool on) {
  LocalSave::SetInt(EFFECTS_KEY, on ? 1 : 0);
  eng::Audio::SetBusEnabled(eng::AudioBus::Effects, on);
  eng::Haptics::SetEnabled(on);
}

void SoundSettings::SetMusicOn(bool on) {
  LocalSave::SetInt(MUSIC_KEY, on ? 1 : 0);
  eng::Audio::SetBusEnabled(eng::AudioBus::Music, on);
}

// Reads through the getters, so a first start with nothing stored enables both buses and the
// haptics.
void SoundSettings::Apply() {
  eng::Audio::SetBusEnabled(eng::AudioBus::Effects, EffectsOn());
  eng::Haptics::SetEnabled(EffectsOn());
  eng::Audio::SetBusEnabled(eng::AudioBus::Music, MusicOn());
}

}  // namespace cw
