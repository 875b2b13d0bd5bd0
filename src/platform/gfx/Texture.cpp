#include "platform/gfx/Texture.hpp"

#include <utility>

namespace eng {

Texture::~Texture() {
  if (id_ && generation_ == gl::ContextGeneration() && gl::HasContext()) glDeleteTextures(1, &id_);
}

void Texture::Defer(int width, int height, PixelSource source) {
  bitmap = Bitmap();
  deferredSize_ = {width, height};
  source_ = std::move(source);
  MarkDirty();
}

const Bitmap& Texture::Pixels() {
  if (source_) {
    // Moved out first: the source runs once even if it asks for the texture's size.
    PixelSource source = std::move(source_);
    source_ = nullptr;
    bitmap = source();
    if (bitmap.width != deferredSize_.x || bitmap.height != deferredSize_.y || bitmap.channels != 4)
      bitmap = Bitmap(deferredSize_.x, deferredSize_.y, 4);
    MarkDirty();
  }
  return bitmap;
}

GLuint Texture::Bind() {
  Pixels();
  if (generation_ != gl::ContextGeneration()) {
    id_ = 0;  // the old context took its textures with it
    uploaded_ = 0;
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
  if (uploaded_ != version_ && bitmap.width > 0) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool rgba = bitmap.channels == 4;
    glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_R8, bitmap.width, bitmap.height, 0, rgba ? GL_RGBA : GL_RED, GL_UNSIGNED_BYTE,
                 bitmap.pixels.data());
    uploaded_ = version_;
  }
  return id_;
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
