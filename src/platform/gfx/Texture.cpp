#include "platform/gfx/Texture.hpp"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstring>
#include <utility>

namespace eng {
namespace {
// Every texture that exists, for the memory figures; a handful live at once. Never destroyed:
// textures in other statics may outlive it at exit.
std::vector<const Texture*>& Live() {
  static auto* live = new std::vector<const Texture*>();
  return *live;
}
}  // namespace

Texture::Texture() { Live().push_back(this); }

Texture::~Texture() {
  std::erase(Live(), this);
  if (id_ && generation_ == gl::ContextGeneration() && gl::HasContext()) glDeleteTextures(1, &id_);
}

void Texture::Defer(int width, int height, PixelSource source) {
  bitmap = Bitmap();
  bitmap.width = width;
  bitmap.height = height;
  bitmap.channels = 4;
  source_ = std::move(source);
  MarkDirty();
}

void Texture::SetRemake(PixelSource source) { source_ = std::move(source); }

const Bitmap& Texture::Pixels() {
  if (deferred()) {
    Bitmap made = source_();
    if (made.width != bitmap.width || made.height != bitmap.height || made.channels != bitmap.channels)
      made = Bitmap(bitmap.width, bitmap.height, bitmap.channels);
    bitmap = std::move(made);
    std::vector<PendingPatch>().swap(patches_);  // the source's image has them
  }
  return bitmap;
}

void Texture::Patch(int x, int y, int w, int h, const std::uint8_t* rows) {
  if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > bitmap.width || y + h > bitmap.height) return;
  const std::size_t rowBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(bitmap.channels);
  if (!bitmap.pixels.empty()) {
    for (int r = 0; r < h; ++r) std::memcpy(bitmap.At(x, y + r), rows + static_cast<std::size_t>(r) * rowBytes, rowBytes);
    MarkDirty();
    return;
  }
  patches_.push_back(PendingPatch{x, y, w, h, std::vector<std::uint8_t>(rows, rows + rowBytes * static_cast<std::size_t>(h))});
}

void Texture::Upload() {
  Pixels();
  if (bitmap.width > 0 && !bitmap.pixels.empty()) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool rgba = bitmap.channels == 4;
    glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_R8, bitmap.width, bitmap.height, 0, rgba ? GL_RGBA : GL_RED, GL_UNSIGNED_BYTE,
                 bitmap.pixels.data());
    gpuBytes_ = bitmap.pixels.size();
  }
  uploaded_ = version_;
  if (source_) {
    std::vector<std::uint8_t>().swap(bitmap.pixels);
#ifdef __GLIBC__
    // The copy just dropped and the scratch that made it (decoded sprites) sit in freed heap
    // that glibc would otherwise keep: hand it back now. A few times per context.
    malloc_trim(0);
#endif
  }
}

GLuint Texture::Bind() {
  if (generation_ != gl::ContextGeneration()) {
    id_ = 0;  // the old context took its textures with it
    uploaded_ = 0;
    gpuBytes_ = 0;
    generation_ = gl::ContextGeneration();
  }
  if (!id_) {
    glGenTextures(1, &id_);
    glBindTexture(GL_TEXTURE_2D, id_);
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else {
    glBindTexture(GL_TEXTURE_2D, id_);
  }
  if (uploaded_ != version_) {
    Upload();
  } else if (!patches_.empty()) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum format = bitmap.channels == 4 ? GL_RGBA : GL_RED;
    for (const PendingPatch& p : patches_) glTexSubImage2D(GL_TEXTURE_2D, 0, p.x, p.y, p.w, p.h, format, GL_UNSIGNED_BYTE, p.rows.data());
    std::vector<PendingPatch>().swap(patches_);
  }
  return id_;
}

std::size_t Texture::CpuBytes() {
  std::size_t bytes = 0;
  for (const Texture* t : Live()) {
    bytes += t->bitmap.pixels.capacity();
    for (const PendingPatch& p : t->patches_) bytes += p.rows.capacity();
  }
  return bytes;
}

std::size_t Texture::GpuBytes() {
  std::size_t bytes = 0;
  for (const Texture* t : Live())
    if (t->generation_ == gl::ContextGeneration()) bytes += t->gpuBytes_;
  return bytes;
}

Texture& WhiteTexture() {
  static Texture* white = [] {
    auto* t = new Texture();  // process-long; never destroyed so no GL call runs after exit
    t->bitmap = Bitmap(1, 1, 4);
    for (auto& p : t->bitmap.pixels) p = 255;
    t->linear = false;
    return t;
  }();
  return *white;
}

}  // namespace eng
