/*
 * Turns Ogg Vorbis bytes into interleaved 16-bit samples, either in one call or a slice at a time.
 * The sliced way checks just the header in Open, sets the decoder up in the first Step, and gives
 * the samples through Take once a Step has returned true. Both ways share the layout and length
 * checks and the slice loop, and both trim the buffer to what was really decoded. stb_vorbis reads
 * straight from the bytes it is given, so they must outlive the open decoder.
 */
#include "platform/audio/VorbisDecode.hpp"

#include <algorithm>
#include <climits>
#include <cstdlib>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace eng {

namespace {
// Opens `bytes` and checks its layout; fills `out`'s format and room for every sample.
stb_vorbis* OpenChecked(std::string_view bytes, DecodedSound& out, std::string* why) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    if (why) *why = "file too large";
    return nullptr;
  }
  int error = 0;
  stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                                         &error, nullptr);
  if (!v) {
    if (why) *why = "not Ogg Vorbis (stb_vorbis error " + std::to_string(error) + ")";
    return nullptr;
  }
  const stb_vorbis_info info = stb_vorbis_get_info(v);
  const unsigned frames = stb_vorbis_stream_length_in_samples(v);
  out.channels = info.channels;
  out.sampleRate = static_cast<int>(info.sample_rate);
  if (info.channels < 1 || info.channels > 2 || out.sampleRate < 8000 || out.sampleRate > 96000) {
    stb_vorbis_close(v);
    if (why) *why = "unsupported layout (" + std::to_string(info.channels) + " channels at " + std::to_string(out.sampleRate) + " Hz)";
    return nullptr;
  }
  // Checked before the buffer is sized, so a stream that claims a huge length costs no memory for
  // samples.
  if (frames > static_cast<unsigned>(kMaxDecodedSeconds) * static_cast<unsigned>(out.sampleRate)) {
    stb_vorbis_close(v);
    if (why) *why = "longer than " + std::to_string(kMaxDecodedSeconds) + " s";
    return nullptr;
  }
  out.samples.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(info.channels));
  return v;
}

// Decodes up to `frames` sample frames into `out` from `done`; true when the stream has ended.
bool DecodeSlice(stb_vorbis* v, DecodedSound& out, std::size_t& done, std::size_t frames) {
  const std::size_t channels = static_cast<std::size_t>(out.channels);
  const std::size_t until = std::min(out.samples.size(), done + frames * channels);
  while (done < until) {
    // The call takes its room in samples but returns frames: a stereo call with room for 2000 can
    // give 1000, which moves `done` by 2000.
    const int got = stb_vorbis_get_samples_short_interleaved(v, out.channels, out.samples.data() + done, static_cast<int>(until - done));
    // The stream ended short of its stated length; the callers cut the buffer down to `done`.
    if (got <= 0) return true;
    done += static_cast<std::size_t>(got) * channels;
  }
  return done >= out.samples.size();
}
}  // namespace

std::optional<DecodedSound> DecodeVorbis(std::string_view bytes, std::string* why) {
  DecodedSound out;
  stb_vorbis* v = OpenChecked(bytes, out, why);
  if (!v) return std::nullopt;
  std::size_t done = 0;
  DecodeSlice(v, out, done, out.samples.size());
  stb_vorbis_close(v);
  out.samples.resize(done);
  if (done == 0) {
    if (why) *why = "no samples";
    return std::nullopt;
  }
  return out;
}

// The first Ogg page must carry the Vorbis identification header: "OggS", then after the
// segment table packet type 1, "vorbis", version 0, the channels and the sample rate. Reading
// only that is what lets a load skip the decoder's set-up (its codebooks) until the first slice.
bool IdentificationHeaderOk(std::string_view b, std::string* why) {
  const auto byte = [&b](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  if (b.size() < 27 || b.substr(0, 4) != "OggS") {
    if (why) *why = "not Ogg Vorbis (no Ogg page)";
    return false;
  }
  // Byte 26 counts the entries of the segment table that follows the 27 fixed bytes: with one
  // entry the packet starts at 28, and 44 bytes are needed to reach the end of the rate.
  const std::size_t packet = 27 + byte(26);
  if (b.size() < packet + 16 || byte(packet) != 1 || b.substr(packet + 1, 6) != "vorbis") {
    if (why) *why = "not Ogg Vorbis (no identification header)";
    return false;
  }
  const int channels = byte(packet + 11);
  // The rate is little-endian: 44 AC 00 00 (hex) is 68 + 172 x 256 = 44100. The top byte is
  // widened first because shifting it as an int could overflow.
  const std::uint32_t rate = byte(packet + 12) | byte(packet + 13) << 8 | byte(packet + 14) << 16 | static_cast<std::uint32_t>(byte(packet + 15)) << 24;
  if (channels < 1 || channels > 2 || rate < 8000 || rate > 96000) {
    if (why) *why = "unsupported layout (" + std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz)";
    return false;
  }
  return true;
}

bool VorbisDecoder::Open(std::string bytes, std::string* why) {
  Close();
  out_ = DecodedSound{};
  done_ = 0;
  opened_ = false;
  failed_ = !IdentificationHeaderOk(bytes, why);
  bytes_ = failed_ ? std::string() : std::move(bytes);
  return !failed_;
}

// False means either more to do or failed, and failed_ tells which. Once finished, further calls
// return true without decoding.
bool VorbisDecoder::Step(int frames) {
  if (failed_) return false;
  if (!opened_) {
    opened_ = true;
    std::string why;
    vorbis_ = OpenChecked(bytes_, out_, &why);
    if (!vorbis_) {
      failed_ = true;
      error_ = why;
      return false;
    }
  }
  if (!vorbis_) return done_ > 0;
  // At least one frame is asked for, so a zero or negative count still makes progress.
  if (!DecodeSlice(vorbis_, out_, done_, static_cast<std::size_t>(std::max(1, frames)))) return false;
  Close();
  // The bytes go only after Close, since the open decoder reads from them.
  bytes_ = std::string();
  out_.samples.resize(done_);
  failed_ = done_ == 0;
  if (failed_) error_ = "no samples";
  return !failed_;
}

DecodedSound VorbisDecoder::Take() { return std::move(out_); }

VorbisDecoder::VorbisDecoder(VorbisDecoder&& other) noexcept { *this = std::move(other); }

VorbisDecoder& VorbisDecoder::operator=(VorbisDecoder&& other) noexcept {
  if (this != &other) {
    Close();
    // The decoder points into the bytes, so both move together; clearing the other's pointer at
    // the end keeps its destructor from closing the decoder now owned here.
    bytes_ = std::move(other.bytes_);
    out_ = std::move(other.out_);
    done_ = other.done_;
    failed_ = other.failed_;
    opened_ = other.opened_;
    error_ = std::move(other.error_);
    vorbis_ = other.vorbis_;
    other.vorbis_ = nullptr;
  }
  return *this;
}

VorbisDecoder::~VorbisDecoder() { Close(); }

void VorbisDecoder::Close() {
  if (vorbis_) stb_vorbis_close(vorbis_);
  vorbis_ = nullptr;
}

}  // namespace eng
