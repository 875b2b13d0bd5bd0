#include "platform/audio/VorbisDecode.hpp"

#include <climits>
#include <cstdlib>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace eng {

std::optional<DecodedSound> DecodeVorbis(std::string_view bytes, std::string* why) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    if (why) *why = "file too large";
    return std::nullopt;
  }
  int error = 0;
  stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                                         &error, nullptr);
  if (!v) {
    if (why) *why = "not Ogg Vorbis (stb_vorbis error " + std::to_string(error) + ")";
    return std::nullopt;
  }
  const stb_vorbis_info info = stb_vorbis_get_info(v);
  const unsigned frames = stb_vorbis_stream_length_in_samples(v);
  DecodedSound out;
  out.channels = info.channels;
  out.sampleRate = static_cast<int>(info.sample_rate);
  if (info.channels < 1 || info.channels > 2 || out.sampleRate < 8000 || out.sampleRate > 96000) {
    stb_vorbis_close(v);
    if (why) *why = "unsupported layout (" + std::to_string(info.channels) + " channels at " + std::to_string(out.sampleRate) + " Hz)";
    return std::nullopt;
  }
  if (frames > static_cast<unsigned>(kMaxDecodedSeconds) * static_cast<unsigned>(out.sampleRate)) {
    stb_vorbis_close(v);
    if (why) *why = "longer than " + std::to_string(kMaxDecodedSeconds) + " s";
    return std::nullopt;
  }
  out.samples.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(info.channels));
  std::size_t done = 0;
  while (done < out.samples.size()) {
    const int got = stb_vorbis_get_samples_short_interleaved(v, info.channels, out.samples.data() + done,
                                                             static_cast<int>(out.samples.size() - done));
    if (got <= 0) break;
    done += static_cast<std::size_t>(got) * static_cast<std::size_t>(info.channels);
  }
  stb_vorbis_close(v);
  out.samples.resize(done);
  if (done == 0) {
    if (why) *why = "no samples";
    return std::nullopt;
  }
  return out;
}

}  // namespace eng
