#pragma once
// A GL texture that follows a CPU bitmap: uploaded on first use in a context, re-uploaded when
// the bitmap changed (font glyphs added) or a new context began.
#include <cstdint>

#include "platform/gfx/Bitmap.hpp"
#include "platform/gfx/Gl.hpp"

namespace eng {

class Texture {
 public:
  Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();

  /// The CPU image. Call MarkDirty after changing its pixels.
  Bitmap bitmap;
  void MarkDirty() { ++version_; }
  /// Linear filtering (true) or nearest.
  bool linear = true;

  /// The GL name, uploading first when needed. Requires a current context.
  GLuint Bind();

 private:
  GLuint id_ = 0;
  std::uint32_t generation_ = 0;
  std::uint64_t version_ = 1;
  std::uint64_t uploaded_ = 0;
};

/// A 1x1 white texture for untextured quads (images without a sprite).
Texture& WhiteTexture();

}  // namespace eng
