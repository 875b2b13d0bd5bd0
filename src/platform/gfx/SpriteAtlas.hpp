#pragma once
// Sprites: PNG files under assets/Atlas/<atlas>/<name>.png, drawn from as few textures ("pages")
// as hold them, so an interface drawn from one atlas needs few texture switches.
//
// The first request for an atlas lays it out. A packed atlas (tools/make_ui_atlas.py: the page
// "Atlas/<atlas>.atlas.png" and its layout "Atlas/<atlas>.atlas.tsv") is used when it was packed
// from the folder's PNGs as they are (same names, same file sizes) or when there is no folder;
// otherwise the folder's PNGs are packed here, from their headers, each page cut to where its
// sprites end. Either way only sizes are read at first: a page's pixels are decoded when it is
// first drawn (Texture::Defer), so a headless run, which lays out and hit-tests the same sprites,
// never decodes one. Once uploaded only the driver holds a page; a new GL context decodes it
// again.
#include <glm/glm.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Texture.hpp"

namespace eng {

/// One packed image. Stable address for the whole run (atlases are never unloaded).
struct Sprite {
  std::string atlas;
  std::string name;
  /// Size of the source PNG in pixels.
  glm::ivec2 size{0};
  /// Texture coordinates of the sprite's corners on its page: (u0, v0) top-left, (u1, v1) bottom-right.
  glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};
  Texture* page = nullptr;
};

class SpriteLibrary {
 public:
  /// Largest page edge in pixels (a packed atlas is one page).
  static constexpr int kMaxPageSize = 2048;
  /// Largest sprite edge in pixels (the shipped sprites are 128). A larger PNG is refused
  /// (logged) from its header, before it is decoded.
  static constexpr int kMaxSpriteEdge = 1024;
  /// Texture memory all atlases together may take, in bytes (RGBA8 pages; the shipped atlas
  /// takes 3.7 MiB once drawn). Checked before each sprite is decoded and before each page is made: sprites
  /// past it are refused (logged) and draw as missing sprites do.
  static constexpr std::size_t kMaxTextureBytes = std::size_t{64} << 20;
  /// Transparent gap kept around each sprite, in pixels, filled by repeating its edge so linear
  /// filtering never picks up a neighbour.
  static constexpr int kPadding = 2;

  /// The sprite `name` of `atlas`, or null when the atlas or the sprite does not exist (or the
  /// names would leave the asset folder). Lays the atlas out on first use.
  static const Sprite* Get(std::string_view atlas, std::string_view name);
  /// Number of pages an atlas was packed into (0 when missing); loads it if needed.
  static int PageCount(std::string_view atlas);
  /// Texture memory the loaded atlases' pages take, in bytes.
  static std::size_t TextureBytes();
  /// Forgets every loaded atlas (a new run may use another asset root). Sprites handed out before
  /// become dangling, so only call this when nothing holds one.
  static void UnloadAll();
};

}  // namespace eng
