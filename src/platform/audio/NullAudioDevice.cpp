/*
 * Simulates a set of voices with arithmetic alone: loading a buffer keeps its length in seconds
 * and drops the samples, a start copies that length into the voice, and advancing the clock counts
 * it down until the voice is free. A buffer index below zero marks a free voice, and the busy
 * check, pausing and the queries read it. Time moves only through Advance, so without that call no
 * sound ends.
 */
#include <algorithm>

#include "platform/audio/AudioDevice.hpp"

namespace eng {

NullAudioDevice::NullAudioDevice() {
  played_.reserve(kLogCapacity);
  lengths_.reserve(64);
}

int NullAudioDevice::LoadBuffer(const PcmView& pcm) {
  if (pcm.sampleRate <= 0 || pcm.channels < 1 || pcm.channels > 2) return -1;
  const auto frames = static_cast<double>(pcm.samples.size() / static_cast<std::size_t>(pcm.channels));
  // Length is frames over rate, not samples over rate: 44100 stereo samples at 44100 Hz are 22050
  // frames, so 0.5 s.
  lengths_.push_back(frames / pcm.sampleRate);
  return static_cast<int>(lengths_.size()) - 1;
}

void NullAudioDevice::Start(int voice, int buffer, float gain, bool loop, std::string_view cue) {
  if (!Valid(voice) || buffer < 0 || buffer >= static_cast<int>(lengths_.size())) return;
  voices_[voice] = Voice{cue, buffer, lengths_[static_cast<std::size_t>(buffer)], clock_, gain, loop, false};
  ++starts_;
  if (played_.size() < kLogCapacity) played_.push_back({cue, gain, loop, clock_});
}

void NullAudioDevice::SetGain(int voice, float gain) {
  if (Valid(voice)) voices_[voice].gain = gain;
}
void NullAudioDevice::Pause(int voice) {
  if (Valid(voice) && voices_[voice].buffer >= 0) voices_[voice].paused = true;
}
void NullAudioDevice::Resume(int voice) {
  if (Valid(voice)) voices_[voice].paused = false;
}
void NullAudioDevice::Stop(int voice) {
  if (Valid(voice)) voices_[voice] = Voice{};
}
bool NullAudioDevice::Busy(int voice) const { return Valid(voice) && voices_[voice].buffer >= 0; }

std::optional<double> NullAudioDevice::VoiceMixedFrom(int voice) const {
  if (!Busy(voice)) return std::nullopt;
  return voices_[voice].startedAt;
}

void NullAudioDevice::Advance(float seconds) {
  clock_ += seconds;
  for (Voice& v : voices_) {
    // Paused and looping voices keep their time left; the others lose it: 0.5 s advanced by 0.2 s
    // three times gives 0.3, 0.1, -0.1, and the third call frees the voice.
    if (v.buffer < 0 || v.paused || v.loop) continue;
    v.left -= seconds;
    if (v.left <= 0.0) v = Voice{};
  }
}

void NullAudioDevice::ClearLog() {
  played_.clear();
  starts_ = 0;
}

int NullAudioDevice::CountStarts(std::string_view cue) const {
  return static_cast<int>(std::count_if(played_.begin(), played_.end(), [&](const Played& p) { return p.cue == cue; }));
}

int NullAudioDevice::Sounding(std::string_view cue) const {
  int n = 0;
  for (const Voice& v : voices_) n += v.buffer >= 0 && !v.paused && v.gain > 0.0f && v.cue == cue;
  return n;
}

float NullAudioDevice::GainOf(std::string_view cue) const {
  float g = 0.0f;
  for (const Voice& v : voices_)
    if (v.buffer >= 0 && !v.paused && v.cue == cue) g = std::max(g, v.gain);
  return g;
}

}  // namespace eng
