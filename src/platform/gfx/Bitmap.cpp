#include "platform/gfx/Bitmap.hpp"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>


namespace eng {

std::optional<Bitmap::Size> Bitmap::PngSize(const std::filesystem::path& file) {
  int w = 0, h = 0, n = 0;
  if (!stbi_info(file.string().c_str(), &w, &h, &n) || w <= 0 || h <= 0) return std::nullopt;
  return Size{w, h};
}

std::optional<Bitmap> Bitmap::LoadPng(const std::filesystem::path& file) {
  int w = 0, h = 0, n = 0;
  // Read the header first: an oversized image is refused before anything is decoded.
  if (!stbi_info(file.string().c_str(), &w, &h, &n) || w <= 0 || h <= 0 || w > kMaxEdge || h > kMaxEdge) return std::nullopt;
  unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  if (!data) return std::nullopt;
  Bitmap b;
  b.width = w;
  b.height = h;
  b.channels = 4;
  // Copied as it is, not over a zeroed image first: an atlas page is megabytes.
  b.pixels.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(data);
  return b;
}

bool Bitmap::SavePng(const std::filesystem::path& file) const {
  if (width <= 0 || height <= 0) return false;
  return stbi_write_png(file.string().c_str(), width, height, channels, pixels.data(), width * channels) != 0;
}

}  // namespace eng
