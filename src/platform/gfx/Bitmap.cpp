#include "platform/gfx/Bitmap.hpp"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstring>

namespace eng {

std::optional<Bitmap> Bitmap::LoadPng(const std::filesystem::path& file) {
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  if (!data) return std::nullopt;
  Bitmap b(w, h, 4);
  std::memcpy(b.pixels.data(), data, b.pixels.size());
  stbi_image_free(data);
  return b;
}

bool Bitmap::SavePng(const std::filesystem::path& file) const {
  if (width <= 0 || height <= 0) return false;
  return stbi_write_png(file.string().c_str(), width, height, channels, pixels.data(), width * channels) != 0;
}

}  // namespace eng
