#pragma once
// CPU-side pixel images: RGBA8 or single-channel, loaded from and saved as PNG.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace eng {

/// A tightly packed image, rows from top to bottom. `channels` is 4 (RGBA8) or 1 (8-bit coverage).
struct Bitmap {
  int width = 0;
  int height = 0;
  int channels = 4;
  std::vector<std::uint8_t> pixels;

  Bitmap() = default;
  Bitmap(int w, int h, int ch) : width(w), height(h), channels(ch), pixels(static_cast<std::size_t>(w) * h * ch, 0) {}
  std::uint8_t* At(int x, int y) { return pixels.data() + (static_cast<std::size_t>(y) * width + x) * channels; }
  const std::uint8_t* At(int x, int y) const { return pixels.data() + (static_cast<std::size_t>(y) * width + x) * channels; }

  /// Largest accepted width or height of a loaded image, in pixels.
  static constexpr int kMaxEdge = 8192;
  struct Size {
    int x = 0, y = 0;
  };
  /// Width and height from a PNG's header, without decoding it; nothing when it is not an image.
  static std::optional<Size> PngSize(const std::filesystem::path& file);
  /// Loads a PNG as RGBA8; nothing when the file is missing, not an image, or larger than kMaxEdge
  /// on either side (checked from the header, before decoding).
  static std::optional<Bitmap> LoadPng(const std::filesystem::path& file);
  /// Writes the bitmap as PNG; false on failure.
  bool SavePng(const std::filesystem::path& file) const;
};

}  // namespace eng
