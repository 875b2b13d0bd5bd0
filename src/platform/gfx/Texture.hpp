#pragma once
// A GL texture that follows a CPU bitmap: uploaded on first use in a context, re-uploaded when
// the bitmap changed or a new context began.
//
// Where the pixels live is the owner's choice:
// - kept (the default): `bitmap` keeps them, and MarkDirty re-uploads it whole;
// - made by a source (Defer, SetRemake): once uploaded, the pixels are dropped and only the
//   driver holds the image. The source makes them again when they are next needed: a new context
//   (the page's WebGL context lost and restored, a second window), or Pixels(). A deferred
//   texture (Defer) starts without pixels, so a run that never draws (headless) never makes them.
//   Changes to a texture whose pixels are dropped go in as patches (Patch), uploaded at the next
//   Bind; the source must give the patched image from then on.
// Uploads happen in Bind only, so code that fills textures (layout, glyphs) makes no GL call.
#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gfx/Bitmap.hpp"
#include "platform/gfx/Gl.hpp"

namespace eng {

class Texture {
 public:
  /// Makes the texture's whole image: its size and channels. Anything else (a decode that
  /// failed, logged by the source) is replaced by a transparent image of that size.
  using PixelSource = std::function<Bitmap()>;

  Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();

  /// The CPU image. Call MarkDirty after changing its pixels. Its pixels are empty (width and
  /// height kept) while a source's texture does not hold them; Pixels() makes them.
  Bitmap bitmap;
  void MarkDirty() { ++version_; }
  /// Linear filtering (true) or nearest.
  bool linear = true;

  /// Defers the pixels: the texture is `width` x `height` RGBA8 from now on, and `source` makes
  /// them the first time they are needed (Bind or Pixels), and again for each new context. Until
  /// then the texture takes no pixel memory.
  void Defer(int width, int height, PixelSource source);
  /// Lets the pixels the texture holds now go once uploaded: `source` makes them again (same size
  /// and channels) whenever they are needed after that.
  void SetRemake(PixelSource source);
  /// Size in pixels, known before a source has made them.
  glm::ivec2 size() const { return {bitmap.width, bitmap.height}; }
  /// True while a source's texture holds no pixels (not made yet, or dropped after the upload).
  bool deferred() const { return source_ && bitmap.pixels.empty(); }
  /// The CPU image, made first when the texture does not hold it.
  const Bitmap& Pixels();
  /// Writes `rows` (w x h pixels of the texture's channels, rows top to bottom) at (x, y): into
  /// `bitmap` while it holds pixels, else queued for the next Bind. Allocates (the queued copy)
  /// only for a texture whose pixels were dropped.
  void Patch(int x, int y, int w, int h, const std::uint8_t* rows);

  /// The GL name, uploading first when needed (making the pixels first when not held). Requires
  /// a current context.
  GLuint Bind();

  /// Bytes of pixels held on the CPU by every texture now (bitmaps and queued patches), and
  /// bytes the driver was given for the textures of the current context (each full image once).
  static std::size_t CpuBytes();
  static std::size_t GpuBytes();

 private:
  struct PendingPatch {
    int x, y, w, h;
    std::vector<std::uint8_t> rows;
  };
  void Upload();

  GLuint id_ = 0;
  std::uint32_t generation_ = 0;
  std::uint64_t version_ = 1;
  std::uint64_t uploaded_ = 0;
  std::size_t gpuBytes_ = 0;  // what the driver holds for id_
  PixelSource source_;
  std::vector<PendingPatch> patches_;
};

/// A 1x1 white texture for untextured quads (images without a sprite).
Texture& WhiteTexture();

}  // namespace eng
