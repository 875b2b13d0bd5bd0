#pragma once
// Ogg Vorbis to 16-bit PCM, with stb_vorbis. Used at load time only: the whole sound is decoded
// into memory (cues and a loop of a few seconds; nothing is streamed).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct DecodedSound {
  std::vector<std::int16_t> samples;  ///< interleaved
  int channels = 0;
  int sampleRate = 0;
};

/// Decodes a whole Ogg Vorbis file held in memory. Nothing (and `why`) when it is not one, or is
/// longer than kMaxDecodedSeconds, or has more than two channels.
std::optional<DecodedSound> DecodeVorbis(std::string_view bytes, std::string* why);
inline constexpr int kMaxDecodedSeconds = 120;

}  // namespace eng
