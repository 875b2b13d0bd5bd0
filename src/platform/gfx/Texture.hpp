#pragma once
// A GL texture that follows a CPU bitmap: uploaded on first use in a context, re-uploaded when
// the bitmap changed (font glyphs added) or a new context began. Its pixels may be deferred:
// made by a function the first time they are needed, so a run that never draws (headless)
// never decodes them.
#include <glm/glm.hpp>

#include <cstdint>
#include <functional>

#include "platform/gfx/Bitmap.hpp"
#include "platform/gfx/Gl.hpp"

namespace eng {

class Texture {
 public:
  /// Makes a deferred texture's pixels: width x height RGBA8. Anything else (a decode that
  /// failed, logged by the source) is replaced by a transparent image of that size.
  using PixelSource = std::function<Bitmap()>;

  Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();

  /// The CPU image. Call MarkDirty after changing its pixels. Empty while the pixels are
  /// deferred (Defer); Pixels() makes them.
  Bitmap bitmap;
  void MarkDirty() { ++version_; }
  /// Linear filtering (true) or nearest.
  bool linear = true;

  /// Defers the pixels: the texture is `width` x `height` RGBA8 from now on, and `source` runs
  /// once, the first time the pixels are needed (Bind or Pixels). Until then the texture takes
  /// no pixel memory.
  void Defer(int width, int height, PixelSource source);
  /// Size in pixels, known before deferred pixels are made.
  glm::ivec2 size() const { return source_ ? deferredSize_ : glm::ivec2(bitmap.width, bitmap.height); }
  /// True while the pixels are deferred and not made yet.
  bool deferred() const { return static_cast<bool>(source_); }
  /// The CPU image, made first when deferred.
  const Bitmap& Pixels();

  /// The GL name, uploading first when needed (making deferred pixels). Requires a current
  /// context.
  GLuint Bind();

 private:
  GLuint id_ = 0;
  std::uint32_t generation_ = 0;
  std::uint64_t version_ = 1;
  std::uint64_t uploaded_ = 0;
  PixelSource source_;
  glm::ivec2 deferredSize_{0};
};

/// A 1x1 white texture for untextured quads (images without a sprite).
Texture& WhiteTexture();

}  // namespace eng
