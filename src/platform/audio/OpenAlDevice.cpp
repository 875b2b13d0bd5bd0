/*
 * Plays cues through OpenAL: opening makes the device, its context and a batch of sources, then
 * hands them to one object that frees them when destroyed. Voice and buffer numbers are indexes
 * into its vectors, which never shrink while it lives, so a handle stays good. OpenAL mixes by
 * itself, so whether a voice is busy is asked of the source each time instead of being tracked
 * here. UseSystemAudio probes for an output first on the desktop, and installs the device only
 * once it is open.
 */
#include "platform/audio/OpenAlDevice.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__
#include <AL/alext.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/Audio.hpp"
#include "platform/log/Log.hpp"

#ifdef __EMSCRIPTEN__
// The page keeps what was played for its tests, and suspends the sound while it is hidden
// (WebFeedback.js).
extern "C" void cw_feedback_cue(const char* name, int length);
extern "C" void cw_audio_follow_page();
#endif

namespace eng {

namespace {

// Owns the device, the context and the sources and buffers made in it. Its calls rely on that
// context being the current one, as the opening function leaves it.
class OpenAlDevice final : public AudioDevice {
 public:
  OpenAlDevice(ALCdevice* device, ALCcontext* context, std::vector<ALuint> sources)
      : device_(device), context_(context), sources_(std::move(sources)) {
    buffers_.reserve(64);
    const ALCchar* spec = alcGetString(device_, ALC_DEVICE_SPECIFIER);
    name_ = std::string("OpenAL (") + (spec ? spec : "default") + ")";
#ifndef __EMSCRIPTEN__
    // OpenAL Soft's clocks; other implementations may lack them, and the clock then stays unknown.
    if (alcIsExtensionPresent(device_, "ALC_SOFT_device_clock"))
      getClock_ = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device_, "alcGetInteger64vSOFT"));
    if (alIsExtensionPresent("AL_SOFT_source_latency"))
      getSourceClock_ = reinterpret_cast<LPALGETSOURCEDVSOFT>(alGetProcAddress("alGetSourcedvSOFT"));
#endif
  }
  // The order matters: OpenAL refuses to delete a buffer still attached to a source, so the
  // sources are stopped, detached and deleted first. The context has to stop being current before
  // it is destroyed, and the device closes last because it cannot close with a context left in it.
  ~OpenAlDevice() override {
    alSourceStopv(static_cast<ALsizei>(sources_.size()), sources_.data());
    for (ALuint s : sources_) alSourcei(s, AL_BUFFER, 0);
    alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
    if (!buffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  std::string_view name() const override { return name_; }
  int voiceCount() const override { return static_cast<int>(sources_.size()); }

  int LoadBuffer(const PcmView& pcm) override {
    if (pcm.channels < 1 || pcm.channels > 2 || pcm.sampleRate <= 0 || pcm.samples.empty()) return -1;
    ALuint b = 0;
    // OpenAL keeps the first error until it is read, so an old one is cleared here; otherwise it
    // would be blamed on this buffer.
    alGetError();
    alGenBuffers(1, &b);
    alBufferData(b, pcm.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.samples.data(),
                 static_cast<ALsizei>(pcm.samples.size() * sizeof(std::int16_t)), pcm.sampleRate);
    if (const ALenum e = alGetError(); e != AL_NO_ERROR) {
      log::Error("audio: OpenAL could not take a buffer (error " + std::to_string(e) + ")");
      if (b) alDeleteBuffers(1, &b);
      return -1;
    }
    buffers_.push_back(b);
    return static_cast<int>(buffers_.size()) - 1;
  }

  void Start(int voice, int buffer, float gain, bool loop, std::string_view cue) override {
    if (!Valid(voice) || buffer < 0 || buffer >= static_cast<int>(buffers_.size())) return;
    const ALuint s = sources_[static_cast<std::size_t>(voice)];
    // A playing or paused source rejects a new buffer, so the stop has to precede the attach. Gain
    // and looping are set before the play so they hold from the first sample.
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffers_[static_cast<std::size_t>(buffer)]));
    alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(s, AL_GAIN, gain);
    alSourcePlay(s);
#ifdef __EMSCRIPTEN__
    cw_feedback_cue(cue.data(), static_cast<int>(cue.size()));
#else
    (void)cue;
#endif
  }
  void SetGain(int voice, float gain) override {
    if (Valid(voice)) alSourcef(sources_[static_cast<std::size_t>(voice)], AL_GAIN, gain);
  }
  void Pause(int voice) override {
    if (Valid(voice)) alSourcePause(sources_[static_cast<std::size_t>(voice)]);
  }
  void Resume(int voice) override {
    if (!Valid(voice)) return;
    const ALuint s = sources_[static_cast<std::size_t>(voice)];
    ALint state = 0;
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    // Playing an already playing source would restart it from the beginning, and a stopped one
    // would sound again, so only a paused source is touched.
    if (state == AL_PAUSED) alSourcePlay(s);
  }
  void Stop(int voice) override {
    if (Valid(voice)) alSourceStop(sources_[static_cast<std::size_t>(voice)]);
  }
  bool Busy(int voice) const override {
    if (!Valid(voice)) return false;
    ALint state = 0;
    alGetSourcei(sources_[static_cast<std::size_t>(voice)], AL_SOURCE_STATE, &state);
    // A source that has played out becomes stopped by itself, and one never started is in its
    // initial state; both count as free.
    return state == AL_PLAYING || state == AL_PAUSED;
  }

#ifndef __EMSCRIPTEN__
  std::optional<OutputClock> Clock() const override {
    if (!getClock_) return std::nullopt;
    ALCint64SOFT v[2] = {0, 0};  // nanoseconds: the clock and the latency, read together
    getClock_(device_, ALC_DEVICE_CLOCK_LATENCY_SOFT, 2, v);
    return OutputClock{static_cast<double>(v[0]) * 1e-9, static_cast<double>(v[1]) * 1e-9};
  }
  std::optional<double> VoiceMixedFrom(int voice) const override {
    if (!getSourceClock_ || !Busy(voice)) return std::nullopt;
    // The source's position and the device clock it was read at: its first sample went out
    // that much earlier. Until the mixer has taken some of it, the position is still 0.
    ALdouble v[2] = {0.0, 0.0};
    getSourceClock_(sources_[static_cast<std::size_t>(voice)], AL_SEC_OFFSET_CLOCK_SOFT, v);
    if (v[0] <= 0.0) return std::nullopt;
    // With 0.25 s of the source played when the clock read 10.0 s, its first sample was mixed at
    // 9.75 s.
    return v[1] - v[0];
  }
#endif

 private:
  bool Valid(int voice) const { return voice >= 0 && voice < static_cast<int>(sources_.size()); }
  ALCdevice* device_;
  ALCcontext* context_;
  std::vector<ALuint> sources_;
  std::vector<ALuint> buffers_;
  std::string name_;
#ifndef __EMSCRIPTEN__
  LPALCGETINTEGER64VSOFT getClock_ = nullptr;
  LPALGETSOURCEDVSOFT getSourceClock_ = nullptr;
#endif
};

}  // namespace

// Until the last line hands everything to the object, each failure path must undo what was opened
// so far, and may write to `why` only if it is not null.
std::unique_ptr<AudioDevice> OpenAlDefaultDevice(int voices, std::string* why) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    if (why) *why = "no audio output could be opened";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    if (why) *why = "the audio output refused a context";
    return nullptr;
  }
  std::vector<ALuint> sources;
  sources.reserve(static_cast<std::size_t>(voices));
  alGetError();
  for (int i = 0; i < std::clamp(voices, 1, 64); ++i) {
    ALuint s = 0;
    alGenSources(1, &s);
    // Running out of sources is no failure by itself: asked for 24 and granted 16, the device
    // opens with 16 voices, which voiceCount then reports.
    if (alGetError() != AL_NO_ERROR) break;
    // Cues are heard as they are: no distance, no position.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
    sources.push_back(s);
  }
  // Three is kMusicVoices + 1: two for a music cross-fade and at least one for effects.
  if (sources.size() < 3) {
    if (!sources.empty()) alDeleteSources(static_cast<ALsizei>(sources.size()), sources.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    if (why) *why = "the audio output has too few voices";
    return nullptr;
  }
#ifdef __EMSCRIPTEN__
  cw_audio_follow_page();
#endif
  return std::make_unique<OpenAlDevice>(device, context, std::move(sources));
}

#ifndef __EMSCRIPTEN__
namespace {
// Whether the desktop has somewhere to send sound: a sound server's socket, a sound card, or a
// device chosen for OpenAL Soft. Asked first because ALSA, finding none, fills stderr with its
// complaints before OpenAL gives up.
bool HasSoundOutput() {
  if (std::getenv("ALSOFT_DRIVERS")) return true;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    // With an error code passed, a path that cannot be examined counts as absent instead of
    // throwing.
    std::error_code ec;
    const std::filesystem::path dir(run);
    if (std::filesystem::exists(dir / "pulse/native", ec) || std::filesystem::exists(dir / "pipewire-0", ec)) return true;
  }
  std::ifstream cards("/proc/asound/cards");
  std::string first;
  return cards && std::getline(cards, first) && first.find("no soundcards") == std::string::npos && !first.empty();
}
}  // namespace
#endif

bool UseSystemAudio() {
#ifndef __EMSCRIPTEN__
  if (!HasSoundOutput()) {
    log::Info("audio: no sound card or sound server; the game plays without sound");
    return false;
  }
#endif
  std::string why;
  auto device = OpenAlDefaultDevice(kSystemVoices, &why);
  if (!device) {
    log::Info("audio: " + why + "; the game plays without sound");
    return false;
  }
  // Reached only with an open device, so a failure above leaves the current one and its cues in
  // place.
  Audio::UseDevice(std::move(device));
  return true;
}

}  // namespace eng
