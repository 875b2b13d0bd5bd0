#pragma once
// What the audio service plays through: a fixed set of voices (sources) and the sample buffers
// loaded into them. Two kinds exist: OpenAL (the desktop's OpenAL Soft, the browser's Web Audio
// through emscripten's OpenAL) and the null device, which plays nothing, keeps time, and records
// every start so tests can say which cues were heard.
//
// Contract for every device: voices are numbered 0..voiceCount()-1; a buffer handle is what
// LoadBuffer returned (>= 0); calls with an unknown voice or buffer do nothing. Gains are linear,
// 0..1. Main thread only. Nothing here allocates once a device is open and its buffers loaded.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace eng {

/// 16-bit interleaved PCM: `samples.size()` is frames times channels.
/// A device's own clock, read at one instant.
struct OutputClock {
  /// Seconds of sound the device has mixed since it opened (it stands still while nothing runs it).
  double mixed = 0.0;
  /// Seconds a sample mixed now still takes to reach the output: the buffer queued ahead of it
  /// (OpenAL Soft's estimate for its backend; 0 for the null device).
  double latency = 0.0;
};

struct PcmView {
  std::span<const std::int16_t> samples;
  int channels = 1;      ///< 1 or 2
  int sampleRate = 0;    ///< frames per second (8000..96000)
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  /// Names the device in the log ("null", "OpenAL Soft").
  virtual std::string_view name() const = 0;
  /// Voices that can sound at once; fixed for the device's life (1..64).
  virtual int voiceCount() const = 0;
  /// Copies the samples into the device. Returns the buffer's handle, or -1 (logged).
  virtual int LoadBuffer(const PcmView& pcm) = 0;
  /// Plays `buffer` on `voice` from its start, replacing whatever the voice played. `cue` names
  /// what is played (kept by the caller for the device's life; the null device records it).
  virtual void Start(int voice, int buffer, float gain, bool loop, std::string_view cue) = 0;
  virtual void SetGain(int voice, float gain) = 0;
  /// Pause keeps the voice's position for Resume; Stop ends it.
  virtual void Pause(int voice) = 0;
  virtual void Resume(int voice) = 0;
  virtual void Stop(int voice) = 0;
  /// True from Start until the buffer has played out (never for a loop) or Stop; a paused voice
  /// is busy.
  virtual bool Busy(int voice) const = 0;
  /// The device's clock, or nothing when it cannot tell (the browser's OpenAL).
  virtual std::optional<OutputClock> Clock() const { return std::nullopt; }
  /// Where on that clock the sound on `voice` began: the `mixed` time of its first sample. Nothing
  /// for a free voice, before the device has mixed any of it, or when the device cannot tell; a
  /// loop's answer holds for its first pass only.
  virtual std::optional<double> VoiceMixedFrom(int voice) const {
    (void)voice;
    return std::nullopt;
  }
  /// Advances a device that keeps its own time (the null device) by `seconds` of real time; the
  /// OpenAL device mixes on its own thread and ignores it.
  virtual void Advance(float seconds) { (void)seconds; }
};

/// Plays nothing; voices run for their buffer's length of advanced time. Every Start is
/// recorded (the first kLogCapacity; later ones are only counted).
class NullAudioDevice final : public AudioDevice {
 public:
  struct Played {
    std::string_view cue;
    float gain = 0.0f;
    bool loop = false;
    double at = 0.0;  ///< the device's clock (seconds advanced) at the start
  };
  static constexpr int kVoices = 24;
  static constexpr std::size_t kLogCapacity = 4096;

  NullAudioDevice();
  std::string_view name() const override { return "null"; }
  int voiceCount() const override { return kVoices; }
  int LoadBuffer(const PcmView& pcm) override;
  void Start(int voice, int buffer, float gain, bool loop, std::string_view cue) override;
  void SetGain(int voice, float gain) override;
  void Pause(int voice) override;
  void Resume(int voice) override;
  void Stop(int voice) override;
  bool Busy(int voice) const override;
  void Advance(float seconds) override;
  /// The advanced time, with no latency; a voice is mixed from the moment it starts.
  std::optional<OutputClock> Clock() const override { return OutputClock{clock_, 0.0}; }
  std::optional<double> VoiceMixedFrom(int voice) const override;

  /// Starts recorded so far, oldest first, and how many there were in all.
  std::span<const Played> played() const { return played_; }
  std::int64_t startCount() const { return starts_; }
  void ClearLog();
  /// Starts of `cue` in the log.
  int CountStarts(std::string_view cue) const;
  /// Voices now sounding `cue`: busy, not paused, gain above zero.
  int Sounding(std::string_view cue) const;
  /// The gain of the voice now sounding `cue` (the loudest), 0 when none.
  float GainOf(std::string_view cue) const;
  double clock() const { return clock_; }

 private:
  struct Voice {
    std::string_view cue;
    int buffer = -1;
    double left = 0.0;  // seconds still to play (a loop never runs out)
    double startedAt = 0.0;
    float gain = 0.0f;
    bool loop = false;
    bool paused = false;
  };
  bool Valid(int voice) const { return voice >= 0 && voice < kVoices; }
  std::vector<double> lengths_;  // seconds per buffer
  Voice voices_[kVoices];
  std::vector<Played> played_;
  std::int64_t starts_ = 0;
  double clock_ = 0.0;
};

}  // namespace eng
