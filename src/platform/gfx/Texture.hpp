#pragma once
// A GL texture that follows a CPU bitmap: uploaded on first use in a context, re-uploaded when
// the bitmap changed (font glyphs added) or a new context began.
//
// Where the pixels live once uploaded is the owner's choice:
// - kept (the default): `bitmap` keeps them, and MarkDirty re-uploads it whole;
// - released (SetRemake): `bitmap` is emptied after each upload (width and height stay), so only
//   the driver holds the image. A new context (the page's WebGL context lost and restored, a
//   second window) asks the remake function for the pixels again, uploads them and drops them.
//   Changes in between go in as patches (Patch), uploaded at the next Bind.
// Uploads happen in Bind only, so code that fills textures (layout, glyphs) makes no GL call.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gfx/Bitmap.hpp"
#include "platform/gfx/Gl.hpp"

namespace eng {

class Texture {
 public:
  Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();

  /// The CPU image. Call MarkDirty after changing its pixels. Empty pixels (a released texture
  /// after its upload) with a width and height mean "held by the driver only".
  Bitmap bitmap;
  void MarkDirty() { ++version_; }
  /// Linear filtering (true) or nearest.
  bool linear = true;

  /// Makes the texture released: from its next upload on, `bitmap`'s pixels are dropped once the
  /// driver has them, and `remake` gives the whole image again (same size and channels) whenever
  /// a new context needs it. A remake that returns an image of another size is refused (logged)
  /// and the texture draws transparent in that context.
  void SetRemake(std::function<Bitmap()> remake);
  bool released() const { return static_cast<bool>(remake_); }
  /// Writes `rows` (w x h pixels of the texture's channels, rows top to bottom) at (x, y): into
  /// `bitmap` while it holds pixels, else queued for the next Bind. The remake function must
  /// give the patched pixels from now on. Allocates (the queued copy) only for released textures.
  void Patch(int x, int y, int w, int h, const std::uint8_t* rows);

  /// The GL name, uploading first when needed. Requires a current context.
  GLuint Bind();

  /// Bytes of pixels held on the CPU by every texture now (bitmaps and queued patches), and
  /// bytes the driver was given for textures that exist now (their full images, once per
  /// texture, in the contexts they were uploaded to).
  static std::size_t CpuBytes();
  static std::size_t GpuBytes();

 private:
  struct PendingPatch {
    int x, y, w, h;
    std::vector<std::uint8_t> rows;
  };
  void Upload();
  void ReleasePixels();
  std::size_t ImageBytes() const;

  GLuint id_ = 0;
  std::uint32_t generation_ = 0;
  std::uint64_t version_ = 1;
  std::uint64_t uploaded_ = 0;
  std::size_t gpuBytes_ = 0;  // what the driver holds for id_
  std::function<Bitmap()> remake_;
  std::vector<PendingPatch> patches_;
};

/// A 1x1 white texture for untextured quads (images without a sprite).
Texture& WhiteTexture();

}  // namespace eng
