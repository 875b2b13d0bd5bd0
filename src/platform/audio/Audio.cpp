#include "platform/audio/Audio.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/assets/AssetRoot.hpp"
#include "platform/audio/VorbisDecode.hpp"
#include "platform/log/Log.hpp"

namespace eng {

namespace {

struct CueRecord {
  std::string name;
  std::string asset;
  CueSettings settings;
  int buffer = -1;  // -1 while decoding, or after its decoding failed
  double lastStart = -1e9;
  std::int64_t starts = 0;
  VorbisDecoder decoding;  // the sound still being decoded (pending)
  bool pending = false;
  std::int64_t loadedAfter = 0;  // Update calls made before it was loaded
};

// Sample frames decoded per Update while cues are pending: about a quarter of a millisecond, so
// the start-up's sounds take the loading screen's first second instead of the first frame. A
// count, not a time budget, so every host decodes in the same frames. A cue's first slice waits
// for the Update after the one of the frame that loaded it: start-up's frame has enough to do.
constexpr int kDecodeFramesPerUpdate = 16384;

// A fade of one voice's level (0..1, multiplied into its gain) and what happens at its end.
struct Fade {
  float from = 1.0f;
  float to = 1.0f;
  float elapsed = 0.0f;
  float duration = 0.0f;
  enum class End : std::uint8_t { Keep, Pause, Stop } end = End::Keep;
  float Level() const { return duration <= 0.0f ? to : from + (to - from) * std::min(1.0f, elapsed / duration); }
  bool Done() const { return elapsed >= duration; }
};

struct Voice {
  int cue = -1;       // -1: free
  float gain = 1.0f;  // the cue's volume x the call's gain (the bus volume is applied on top)
  double startedAt = 0.0;
  Fade fade;
  bool paused = false;
};

struct State {
  std::unique_ptr<AudioDevice> device;
  std::vector<CueRecord> cues;
  std::vector<Voice> voices;  // device->voiceCount(); the first kMusicVoices are the music's
  std::array<float, 2> volume{1.0f, 1.0f};
  std::array<bool, 2> enabled{true, true};
  bool silenced = false;
  std::uint8_t silences = 0;  // Silence bits
  int music = -1;       // cue wanted on the music bus
  int musicVoice = -1;  // the voice playing it (or paused on it)
  double clock = 0.0;
  std::int64_t updates = 0;  // Update calls made

  State() { cues.reserve(Audio::kMaxCues); }
};

State& S() {
  static State s;
  if (!s.device) {
    s.device = std::make_unique<NullAudioDevice>();
    s.voices.assign(static_cast<std::size_t>(s.device->voiceCount()), Voice{});
  }
  return s;
}

std::size_t Bus(AudioBus b) { return static_cast<std::size_t>(b); }

// Decodes up to `frames` more of a pending cue (all of it for a negative count); once complete it
// goes to the device. False while it is still pending.
bool Decode(State& s, CueRecord& c, int frames) {
  if (!c.pending) return true;
  if (!c.decoding.Step(frames < 0 ? 1 << 30 : frames)) {
    if (!c.decoding.failed()) return false;
    log::Error("audio: " + c.asset + " is not a playable Ogg Vorbis file (" + c.decoding.error() + ")");
  } else {
    const DecodedSound pcm = c.decoding.Take();
    c.buffer = s.device->LoadBuffer(PcmView{pcm.samples, pcm.channels, pcm.sampleRate});
    if (c.buffer < 0) log::Error("audio: the device refused " + c.asset);
  }
  c.pending = false;
  c.decoding = VorbisDecoder{};
  return true;
}

// A cue about to sound must be decoded: what is still pending of it is decoded now.
bool Playable(State& s, CueRecord& c) {
  Decode(s, c, -1);
  return c.buffer >= 0;
}

float OutputGain(const State& s, const Voice& v) {
  const AudioBus bus = s.cues[static_cast<std::size_t>(v.cue)].settings.bus;
  return v.gain * s.volume[Bus(bus)] * v.fade.Level();
}

void ApplyGain(State& s, int i) { s.device->SetGain(i, OutputGain(s, s.voices[static_cast<std::size_t>(i)])); }

void Free(State& s, int i) {
  s.device->Stop(i);
  s.voices[static_cast<std::size_t>(i)] = Voice{};
}

void FadeTo(State& s, int i, float to, float seconds, Fade::End end) {
  Voice& v = s.voices[static_cast<std::size_t>(i)];
  v.fade = Fade{v.fade.Level(), to, 0.0f, std::max(0.0f, seconds), end};
  ApplyGain(s, i);
}

bool MusicAudible(const State& s) { return s.enabled[Bus(AudioBus::Music)] && !s.silenced; }

// Brings the music voice in line with what is wanted and allowed.
void SyncMusic(State& s, float fade) {
  if (s.music < 0 || !MusicAudible(s)) {
    if (s.musicVoice >= 0 && !s.voices[static_cast<std::size_t>(s.musicVoice)].paused) {
      if (s.silenced) {
        s.device->Pause(s.musicVoice);
        s.voices[static_cast<std::size_t>(s.musicVoice)].paused = true;
      } else {
        FadeTo(s, s.musicVoice, 0.0f, fade, s.music < 0 ? Fade::End::Stop : Fade::End::Pause);
      }
    }
    if (s.music < 0) s.musicVoice = -1;
    return;
  }
  if (s.musicVoice >= 0) {
    Voice& v = s.voices[static_cast<std::size_t>(s.musicVoice)];
    if (v.cue == s.music) {
      if (v.paused) {
        v.paused = false;
        v.fade = Fade{0.0f, 0.0f, 0.0f, 0.0f, Fade::End::Keep};
        s.device->Resume(s.musicVoice);
      }
      FadeTo(s, s.musicVoice, 1.0f, fade, Fade::End::Keep);
      return;
    }
    // The outgoing loop fades out, or, paused by a switch, simply ends.
    if (v.paused) Free(s, s.musicVoice);
    else FadeTo(s, s.musicVoice, 0.0f, fade, Fade::End::Stop);
  }
  // A music voice other than the outgoing one (the older of the two when both are busy).
  int pick = 0;
  for (int i = 0; i < Audio::kMusicVoices; ++i) {
    if (i != s.musicVoice) {
      pick = i;
      break;
    }
  }
  CueRecord& c = s.cues[static_cast<std::size_t>(s.music)];
  if (!Playable(s, c)) return;
  Voice& v = s.voices[static_cast<std::size_t>(pick)];
  v = Voice{s.music, c.settings.volume, s.clock, Fade{0.0f, 1.0f, 0.0f, fade, Fade::End::Keep}, false};
  s.device->Start(pick, c.buffer, OutputGain(s, v), true, c.name);
  ++s.cues[static_cast<std::size_t>(s.music)].starts;
  s.musicVoice = pick;
}

}  // namespace

void Audio::UseDevice(std::unique_ptr<AudioDevice> device) {
  State& s = S();
  for (int i = 0; i < static_cast<int>(s.voices.size()); ++i) s.device->Stop(i);
  s.device = device ? std::move(device) : std::make_unique<NullAudioDevice>();
  s.voices.assign(static_cast<std::size_t>(std::max(s.device->voiceCount(), kMusicVoices + 1)), Voice{});
  s.cues.clear();
  s.music = -1;
  s.musicVoice = -1;
  log::Info("audio: playing through the " + std::string(s.device->name()) + " device");
}

AudioDevice& Audio::Device() { return *S().device; }
NullAudioDevice* Audio::NullDevice() { return dynamic_cast<NullAudioDevice*>(S().device.get()); }

Cue Audio::Load(std::string_view name, std::string_view asset, const CueSettings& settings) {
  State& s = S();
  CueSettings clamped = settings;
  clamped.volume = std::clamp(settings.volume, 0.0f, 1.0f);
  clamped.maxCopies = std::clamp(settings.maxCopies, 1, 8);
  clamped.minInterval = std::max(0.0f, settings.minInterval);
  for (std::size_t i = 0; i < s.cues.size(); ++i) {
    if (s.cues[i].name == name && s.cues[i].asset == asset) {
      s.cues[i].settings = clamped;
      return Cue{static_cast<std::int16_t>(i)};
    }
  }
  const auto path = AssetRoot::Resolve(asset, {".ogg"});
  auto bytes = path ? AssetRoot::ReadFile(*path) : std::nullopt;
  if (!bytes) {
    log::Error("audio: no sound asset " + std::string(asset));
    return {};
  }
  std::string why;
  VorbisDecoder decoder;
  if (!decoder.Open(std::move(*bytes), &why)) {
    log::Error("audio: " + std::string(asset) + " is not a playable Ogg Vorbis file (" + why + ")");
    return {};
  }
  // A name loaded again from another asset takes the new sound under the same cue.
  for (std::size_t i = 0; i < s.cues.size(); ++i) {
    if (s.cues[i].name == name) {
      s.cues[i].asset = std::string(asset);
      s.cues[i].settings = clamped;
      s.cues[i].buffer = -1;
      s.cues[i].decoding = std::move(decoder);
      s.cues[i].pending = true;
      s.cues[i].loadedAfter = s.updates;
      return Cue{static_cast<std::int16_t>(i)};
    }
  }
  if (static_cast<int>(s.cues.size()) >= kMaxCues) {
    log::Error("audio: more than " + std::to_string(kMaxCues) + " cues; " + std::string(name) + " is not loaded");
    return {};
  }
  s.cues.push_back(CueRecord{std::string(name), std::string(asset), clamped, -1, -1e9, 0, std::move(decoder), true, s.updates});
  return Cue{static_cast<std::int16_t>(s.cues.size() - 1)};
}

Cue Audio::Find(std::string_view name) {
  const State& s = S();
  for (std::size_t i = 0; i < s.cues.size(); ++i)
    if (s.cues[i].name == name) return Cue{static_cast<std::int16_t>(i)};
  return {};
}

std::string_view Audio::NameOf(Cue cue) {
  const State& s = S();
  if (!cue.valid() || cue.index >= static_cast<int>(s.cues.size())) return {};
  return s.cues[static_cast<std::size_t>(cue.index)].name;
}

PlayStatus Audio::Play(Cue cue, float gain) {
  State& s = S();
  if (!cue.valid() || cue.index >= static_cast<int>(s.cues.size())) return PlayStatus::NoCue;
  CueRecord& c = s.cues[static_cast<std::size_t>(cue.index)];
  if (!s.enabled[Bus(c.settings.bus)]) return PlayStatus::BusOff;
  if (s.silenced) return PlayStatus::Silenced;
  if (s.clock - c.lastStart < c.settings.minInterval) return PlayStatus::TooSoon;
  const int first = kMusicVoices;
  const int count = static_cast<int>(s.voices.size());
  int copies = 0;
  int free = -1;
  int oldest = first;
  for (int i = first; i < count; ++i) {
    const Voice& v = s.voices[static_cast<std::size_t>(i)];
    if (v.cue < 0) {
      if (free < 0) free = i;
      continue;
    }
    copies += v.cue == cue.index;
    if (v.startedAt < s.voices[static_cast<std::size_t>(oldest)].startedAt) oldest = i;
  }
  if (copies >= c.settings.maxCopies) return PlayStatus::TooMany;
  if (!Playable(s, c)) return PlayStatus::NoCue;
  // Every voice busy: the oldest effect gives way to the newest event.
  const int voice = free >= 0 ? free : oldest;
  Voice& v = s.voices[static_cast<std::size_t>(voice)];
  v = Voice{cue.index, c.settings.volume * std::clamp(gain, 0.0f, 1.0f), s.clock, Fade{}, false};
  s.device->Start(voice, c.buffer, OutputGain(s, v), false, c.name);
  c.lastStart = s.clock;
  ++c.starts;
  return PlayStatus::Played;
}

std::int64_t Audio::StartCount(Cue cue) {
  const State& s = S();
  if (!cue.valid() || cue.index >= static_cast<int>(s.cues.size())) return 0;
  return s.cues[static_cast<std::size_t>(cue.index)].starts;
}

int Audio::NewestVoice(Cue cue) {
  const State& s = S();
  int newest = -1;
  for (int i = 0; i < static_cast<int>(s.voices.size()); ++i) {
    const Voice& v = s.voices[static_cast<std::size_t>(i)];
    if (v.cue == cue.index && cue.valid() && !v.paused && (newest < 0 || v.startedAt >= s.voices[static_cast<std::size_t>(newest)].startedAt))
      newest = i;
  }
  return newest;
}

void Audio::PlayMusic(Cue cue, float fadeSeconds) {
  State& s = S();
  if (!cue.valid() || cue.index >= static_cast<int>(s.cues.size())) return;
  if (s.music == cue.index) return;
  s.music = cue.index;
  SyncMusic(s, fadeSeconds);
}

void Audio::StopMusic(float fadeSeconds) {
  State& s = S();
  s.music = -1;
  if (s.musicVoice >= 0) FadeTo(s, s.musicVoice, 0.0f, fadeSeconds, Fade::End::Stop);
  s.musicVoice = -1;
}

Cue Audio::Music() { return Cue{static_cast<std::int16_t>(S().music)}; }

void Audio::SetBusVolume(AudioBus bus, float volume) {
  State& s = S();
  s.volume[Bus(bus)] = std::clamp(volume, 0.0f, 1.0f);
  for (int i = 0; i < static_cast<int>(s.voices.size()); ++i)
    if (s.voices[static_cast<std::size_t>(i)].cue >= 0) ApplyGain(s, i);
}

float Audio::BusVolume(AudioBus bus) { return S().volume[Bus(bus)]; }

void Audio::SetBusEnabled(AudioBus bus, bool on) {
  State& s = S();
  if (s.enabled[Bus(bus)] == on) return;
  s.enabled[Bus(bus)] = on;
  if (bus == AudioBus::Music) {
    SyncMusic(s, 0.5f);
    return;
  }
  if (!on)
    for (int i = kMusicVoices; i < static_cast<int>(s.voices.size()); ++i)
      if (s.voices[static_cast<std::size_t>(i)].cue >= 0) Free(s, i);
}

bool Audio::BusEnabled(AudioBus bus) { return S().enabled[Bus(bus)]; }

void Audio::SetSilenced(Silence why, bool on) {
  State& s = S();
  const auto bit = static_cast<std::uint8_t>(why);
  s.silences = static_cast<std::uint8_t>(on ? s.silences | bit : s.silences & ~bit);
  const bool silenced = s.silences != 0;
  if (s.silenced == silenced) return;
  s.silenced = silenced;
  if (silenced)
    for (int i = kMusicVoices; i < static_cast<int>(s.voices.size()); ++i)
      if (s.voices[static_cast<std::size_t>(i)].cue >= 0) Free(s, i);
  // Back from silence the music comes in gently rather than at full level mid-phrase.
  SyncMusic(s, silenced ? 0.0f : 0.5f);
}

bool Audio::Silenced() { return S().silenced; }

void Audio::Update(float unscaledDt) {
  State& s = S();
  const float dt = std::max(0.0f, unscaledDt);
  s.clock += dt;
  s.device->Advance(dt);
  for (CueRecord& c : s.cues)
    if (c.pending) {
      if (c.loadedAfter < s.updates) Decode(s, c, kDecodeFramesPerUpdate);
      break;
    }
  ++s.updates;
  for (int i = 0; i < static_cast<int>(s.voices.size()); ++i) {
    Voice& v = s.voices[static_cast<std::size_t>(i)];
    if (v.cue < 0 || v.paused) continue;
    if (!s.device->Busy(i)) {
      if (i == s.musicVoice) s.musicVoice = -1;
      v = Voice{};
      continue;
    }
    if (v.fade.Done()) continue;
    v.fade.elapsed += dt;
    ApplyGain(s, i);
    if (!v.fade.Done()) continue;
    if (v.fade.end == Fade::End::Stop) {
      if (i == s.musicVoice) s.musicVoice = -1;
      Free(s, i);
    } else if (v.fade.end == Fade::End::Pause) {
      s.device->Pause(i);
      v.paused = true;
    }
  }
}

void Audio::Reset() {
  State& s = S();
  for (int i = 0; i < static_cast<int>(s.voices.size()); ++i)
    if (s.voices[static_cast<std::size_t>(i)].cue >= 0) Free(s, i);
  for (CueRecord& c : s.cues) {
    c.lastStart = -1e9;
    c.starts = 0;
  }
  s.volume = {1.0f, 1.0f};
  s.enabled = {true, true};
  s.silenced = false;
  s.silences = 0;
  s.music = -1;
  s.musicVoice = -1;
  s.clock = 0.0;
  if (NullAudioDevice* null = NullDevice()) null->ClearLog();
}

}  // namespace eng
