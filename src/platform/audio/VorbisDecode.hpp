#pragma once
// Ogg Vorbis to 16-bit PCM, with stb_vorbis. The whole sound ends up in memory (cues and a loop
// of a few seconds; nothing is streamed), decoded at once or a slice at a time (VorbisDecoder).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct stb_vorbis;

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

/// Decodes one Ogg Vorbis file a slice at a time, so a start-up with many sounds spreads their
/// cost over frames. Holds its own copy of the file. Not copyable.
class VorbisDecoder {
 public:
  /// Takes `bytes` (moved in) after checking only its identification header (channels, rate):
  /// the decoder's own set-up waits for the first Step. False, with `why`, when that header is
  /// not Vorbis or its layout is one DecodeVorbis refuses.
  bool Open(std::string bytes, std::string* why);
  /// Decodes up to `frames` more sample frames (> 0); the first call also sets the decoder up.
  /// True once the sound is complete; then `Take` hands it over. False while more remains, or
  /// after a failure (`failed()`, `error()` says why: a broken stream past its first header).
  bool Step(int frames);
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }
  /// The decoded sound (valid once Step returned true); the decoder is closed.
  DecodedSound Take();
  VorbisDecoder() = default;
  VorbisDecoder(VorbisDecoder&& other) noexcept;
  VorbisDecoder& operator=(VorbisDecoder&& other) noexcept;
  VorbisDecoder(const VorbisDecoder&) = delete;
  VorbisDecoder& operator=(const VorbisDecoder&) = delete;
  ~VorbisDecoder();

 private:
  void Close();
  std::string bytes_;
  ::stb_vorbis* vorbis_ = nullptr;
  DecodedSound out_;
  std::size_t done_ = 0;
  bool failed_ = false;
  bool opened_ = false;
  std::string error_;
};

}  // namespace eng
