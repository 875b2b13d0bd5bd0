#pragma once
// The audio service: short cues and one music loop, mixed by an AudioDevice.
//
// Rules shared by every call:
// - Cues are loaded once (Ogg Vorbis assets) and named. Loading reads the file and checks its
//   header; the 16-bit PCM is decoded afterwards, a slice per Update (about a quarter of a
//   millisecond, one cue at a time in load order), so start-up does not wait for every sound.
//   A cue played before its slices are done is decoded at once. Playing a decoded cue takes a
//   pooled voice and allocates nothing.
// - Two buses, Effects and Music, each with a volume (0..1) and an on/off switch. A cue's gain
//   is its own volume x the call's gain x its bus's volume.
// - Silenced (the app paused, its window unfocused, the page hidden): effects stop, the music
//   pauses where it is; nothing plays until the silence ends, when the music resumes.
// - Time is real time: Update(unscaledDt) once per frame (the frame driver calls it), so a
//   paused game's timeScale does not stretch fades.
// - Until a host picks a device, the null device plays: headless runs, tests and machines
//   without audio hear nothing, and the null device records what would have been heard.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/audio/AudioDevice.hpp"

namespace eng {

enum class AudioBus : std::uint8_t { Effects = 0, Music = 1 };

/// What silences the game's sound; each one on its own (the app paused while still focused is
/// silent, and stays silent until both have ended).
enum class Silence : std::uint8_t { Paused = 1, Unfocused = 2 };

struct CueSettings {
  AudioBus bus = AudioBus::Effects;
  /// The cue's own loudness (0..1).
  float volume = 1.0f;
  /// Copies of the cue sounding at once (1..8); a play beyond it is refused, so a burst of the
  /// same event cannot pile up into noise.
  int maxCopies = 2;
  /// Least time between two starts of the cue, in seconds (>= 0; 0.25 lets it start at most
  /// four times a second).
  float minInterval = 0.0f;
};

/// A loaded cue; default-constructed means none (playing it is refused).
struct Cue {
  std::int16_t index = -1;
  bool valid() const { return index >= 0; }
};

/// Why Play did or did not start a voice.
enum class PlayStatus : std::uint8_t {
  Played,
  NoCue,      ///< the cue is not loaded
  BusOff,     ///< its bus is switched off
  Silenced,   ///< the app is paused, unfocused or hidden
  TooSoon,    ///< within minInterval of its last start
  TooMany,    ///< maxCopies copies are sounding
};

class Audio {
 public:
  /// Most cues loaded at once; a load beyond it is refused (logged).
  static constexpr int kMaxCues = 64;
  /// Voices reserved for the music (the outgoing and incoming loop of a cross-fade); the rest
  /// play effects. A device needs at least kMusicVoices + 1 voices.
  static constexpr int kMusicVoices = 2;

  /// Plays through `device` from now on (null: the null device). Cues loaded before are
  /// forgotten, voices stopped; bus settings are kept. Hosts call it before the game starts.
  static void UseDevice(std::unique_ptr<AudioDevice> device);
  static AudioDevice& Device();
  /// The device as the null device, or null when another one plays.
  static NullAudioDevice* NullDevice();

  /// Loads the Ogg Vorbis asset `asset` ("sounds/tap", without extension, under the asset root)
  /// as cue `name`. Loading a name again with the same asset only updates its settings. Returns
  /// no cue (and logs why) for a missing file or one whose header is not Vorbis; a stream that
  /// breaks further in is logged when it is decoded, and its cue then plays nothing (NoCue).
  static Cue Load(std::string_view name, std::string_view asset, const CueSettings& settings = {});
  /// The loaded cue of that name, or none.
  static Cue Find(std::string_view name);
  static std::string_view NameOf(Cue cue);

  /// Starts one copy of an effect cue at `gain` (0..1) times its volume.
  static PlayStatus Play(Cue cue, float gain = 1.0f);
  /// Voices started for `cue` (effect copies and music starts) since the last Reset, whatever the
  /// device: what a run can report it played.
  static std::int64_t StartCount(Cue cue);
  /// The voice sounding the newest copy of `cue`, or -1 when none sounds. With the device's
  /// VoiceMixedFrom it tells when that copy reached the output.
  static int NewestVoice(Cue cue);

  /// Loops `cue` on the music bus, fading in over `fadeSeconds` (>= 0) and fading out whatever
  /// music played before. The same cue again keeps playing. With the music bus off the cue is
  /// remembered and starts when the bus comes on.
  static void PlayMusic(Cue cue, float fadeSeconds = 1.0f);
  /// Fades the music out and forgets it.
  static void StopMusic(float fadeSeconds = 1.0f);
  /// The music cue wanted (playing, paused by a switch or by silence), or none.
  static Cue Music();

  static void SetBusVolume(AudioBus bus, float volume);
  static float BusVolume(AudioBus bus);
  /// Effects off stops every sounding effect at once; music off fades the music out and pauses it
  /// where it was, music on resumes it from there with a fade in.
  static void SetBusEnabled(AudioBus bus, bool on);
  static bool BusEnabled(AudioBus bus);
  /// See the rules above. The frame driver sets both from the host's pause and focus
  /// notifications.
  static void SetSilenced(Silence why, bool on);
  static bool Silenced();

  /// Advances fades and frees finished voices; `unscaledDt` in seconds.
  static void Update(float unscaledDt);
  /// Back to a fresh run (eng::ResetEngine): voices stopped, music forgotten, buses on at full
  /// volume, not silenced. The device and its loaded cues stay.
  static void Reset();
};

}  // namespace eng
