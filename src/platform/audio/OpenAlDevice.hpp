#pragma once
// The AudioDevice of a real sound output: OpenAL Soft on the desktop, emscripten's OpenAL
// (Web Audio) in the browser. Voices are OpenAL sources made when the device opens; buffers are
// OpenAL buffers, freed with the device.
#include <memory>
#include <string>

#include "platform/audio/AudioDevice.hpp"

namespace eng {

/// Opens the system's default output with `voices` sources (kMusicVoices + 1..64). Nothing when
/// there is no output or the library refuses; `why` then says so.
std::unique_ptr<AudioDevice> OpenAlDefaultDevice(int voices, std::string* why);

}  // namespace eng

namespace eng {

/// For hosts with a player in front of them (the window, the page): plays through the default
/// output from now on, with kSystemVoices voices. Without one the null device keeps playing and
/// the log says why (information only: a game without sound still plays). True when opened.
bool UseSystemAudio();
inline constexpr int kSystemVoices = 24;

}  // namespace eng
