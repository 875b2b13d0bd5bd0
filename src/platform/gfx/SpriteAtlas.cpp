#include "platform/gfx/SpriteAtlas.hpp"

#include <stb/stb_rect_pack.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/assets/AssetRoot.hpp"
#include "platform/log/Log.hpp"

namespace eng {
namespace {

struct Atlas {
  std::vector<std::unique_ptr<Texture>> pages;
  std::map<std::string, Sprite, std::less<>> sprites;
};

std::map<std::string, std::unique_ptr<Atlas>, std::less<>>& Atlases() {
  static std::map<std::string, std::unique_ptr<Atlas>, std::less<>> atlases;
  return atlases;
}

// Bytes of every page made so far, all atlases together.
std::size_t& PageBytes() {
  static std::size_t bytes = 0;
  return bytes;
}

std::size_t RgbaBytes(long width, long height) { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4; }

struct Source {
  std::string name;
  std::filesystem::path file;
  Bitmap image;
};

// Where one sprite sits on its page, to draw the page again from the files.
struct Placement {
  std::filesystem::path file;
  int x = 0, y = 0;  // top-left of the sprite's pixels (inside its padding)
  glm::ivec2 size{0};
};

// Copies `img` into `page` at (x, y) and repeats its border pixels into the padding. Rows go in
// one copy each: pixel by pixel, packing was the biggest part of start-up.
void Blit(Bitmap& page, const Bitmap& img, int x, int y) {
  const int p = SpriteLibrary::kPadding;
  const int first = std::max(0, -x), last = std::min(img.width, page.width - x);  // columns inside the page
  for (int row = -p; row < img.height + p; ++row) {
    const int sy = std::clamp(row, 0, img.height - 1);
    const int dy = y + row;
    if (dy < 0 || dy >= page.height) continue;
    if (last > first)
      std::memcpy(page.At(x + first, dy), img.At(first, sy), static_cast<std::size_t>(last - first) * 4);
    for (int col = -p; col < 0; ++col)
      if (x + col >= 0 && x + col < page.width) std::memcpy(page.At(x + col, dy), img.At(0, sy), 4);
    for (int col = img.width; col < img.width + p; ++col)
      if (x + col >= 0 && x + col < page.width) std::memcpy(page.At(x + col, dy), img.At(img.width - 1, sy), 4);
  }
}

// The page again from its sprites' files: a new GL context needs it after the pixels were let go.
// A file that changed size or became unreadable leaves its place transparent (logged).
Bitmap RemakePage(int width, int height, const std::vector<Placement>& placements) {
  Bitmap page(width, height, 4);
  for (const Placement& p : placements) {
    auto img = Bitmap::LoadPng(p.file);
    if (!img || img->width != p.size.x || img->height != p.size.y) {
      log::Error("sprite " + p.file.string() + " changed or became unreadable; its place on the remade page stays empty");
      continue;
    }
    Blit(page, *img, p.x, p.y);
  }
  return page;
}

// Packs as many of `pending` as fit on one page of the smallest sufficient size; returns the
// indices placed with their positions.
std::unique_ptr<Atlas> LoadAtlas(std::string_view atlasName) {
  const std::string folderName = "Atlas/" + std::string(atlasName);
  if (!AssetRoot::IsSafeName(folderName)) return nullptr;
  const std::filesystem::path folder = AssetRoot::Root() / folderName;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return nullptr;

  // Names first, sorted: the same sprites are kept within the budget whatever order the folder
  // lists in, and packing is deterministic.
  std::vector<std::string> stems;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".png") stems.push_back(entry.path().stem().string());
  std::sort(stems.begin(), stems.end());
  std::vector<Source> sources;
  std::size_t sourceBytes = 0;  // decoded sprites held at once, inside what the budget has left
  for (const std::string& stem : stems) {
    auto resolved = AssetRoot::Resolve(folderName + "/" + stem, {".png"});
    if (!resolved) continue;
    const std::string what = "sprite " + folderName + "/" + stem;
    const auto size = Bitmap::PngSize(*resolved);
    if (!size) {
      log::Error(what + ".png is not a readable PNG");
      continue;
    }
    if (size->x > SpriteLibrary::kMaxSpriteEdge || size->y > SpriteLibrary::kMaxSpriteEdge) {
      log::Error(what + " is " + std::to_string(size->x) + " x " + std::to_string(size->y) + " pixels, larger than " +
                 std::to_string(SpriteLibrary::kMaxSpriteEdge) + " on a side; not loaded");
      continue;
    }
    const std::size_t bytes = RgbaBytes(size->x + 2 * SpriteLibrary::kPadding, size->y + 2 * SpriteLibrary::kPadding);
    if (PageBytes() + sourceBytes + bytes > SpriteLibrary::kMaxTextureBytes) {
      log::Error(what + " would take sprites past their texture budget of " + std::to_string(SpriteLibrary::kMaxTextureBytes >> 20) +
                 " MB; not loaded");
      continue;
    }
    auto img = Bitmap::LoadPng(*resolved);
    if (!img) {
      log::Error(what + ".png is not a readable PNG");
      continue;
    }
    sourceBytes += bytes;
    sources.push_back(Source{stem, *resolved, std::move(*img)});
  }

  auto atlas = std::make_unique<Atlas>();
  std::vector<std::size_t> pending(sources.size());
  for (std::size_t i = 0; i < pending.size(); ++i) pending[i] = i;
  const int p = SpriteLibrary::kPadding;
  while (!pending.empty()) {
    long area = 0;
    for (std::size_t i : pending) area += static_cast<long>(sources[i].image.width + 2 * p) * (sources[i].image.height + 2 * p);
    // Pages grow by doubling one side at a time (64x64, 128x64, 128x128, ...): a square page that
    // is just too small would otherwise double in both sides and hold four times the pixels.
    int width = 64, height = 64;
    auto grow = [&] {
      if (width == height) width *= 2;
      else height *= 2;
    };
    while (height < SpriteLibrary::kMaxPageSize && static_cast<long>(width) * height < area * 5 / 4) grow();
    std::vector<stbrp_rect> rects;
    std::vector<stbrp_node> nodes;
    for (;;) {
      rects.clear();
      for (std::size_t k = 0; k < pending.size(); ++k) {
        stbrp_rect r{};
        r.id = static_cast<int>(k);
        r.w = sources[pending[k]].image.width + 2 * p;
        r.h = sources[pending[k]].image.height + 2 * p;
        rects.push_back(r);
      }
      nodes.assign(static_cast<std::size_t>(width), stbrp_node{});
      stbrp_context ctx;
      stbrp_init_target(&ctx, width, height, nodes.data(), width);
      const bool all = stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size())) == 1;
      if (all || height >= SpriteLibrary::kMaxPageSize) break;
      grow();
    }
    // The page ends where its last packed sprite does: the rest of the doubled size would be
    // texture memory holding nothing.
    int usedW = 0, usedH = 0;
    for (const stbrp_rect& r : rects)
      if (r.was_packed) {
        usedW = std::max(usedW, r.x + r.w);
        usedH = std::max(usedH, r.y + r.h);
      }
    width = std::max(usedW, 1);
    height = std::max(usedH, 1);
    if (PageBytes() + RgbaBytes(width, height) > SpriteLibrary::kMaxTextureBytes) {
      log::Error("atlas " + folderName + ": " + std::to_string(pending.size()) + " sprites would take sprites past their texture budget of " +
                 std::to_string(SpriteLibrary::kMaxTextureBytes >> 20) + " MB; not loaded");
      break;
    }
    PageBytes() += RgbaBytes(width, height);
    auto page = std::make_unique<Texture>();
    page->bitmap = Bitmap(width, height, 4);
    std::vector<Placement> placements;
    std::vector<std::size_t> rest;
    for (const stbrp_rect& r : rects) {
      const Source& src = sources[pending[static_cast<std::size_t>(r.id)]];
      if (!r.was_packed) {
        rest.push_back(pending[static_cast<std::size_t>(r.id)]);
        continue;
      }
      Blit(page->bitmap, src.image, r.x + p, r.y + p);
      placements.push_back(Placement{src.file, r.x + p, r.y + p, {src.image.width, src.image.height}});
      Sprite s;
      s.atlas = std::string(atlasName);
      s.name = src.name;
      s.size = {src.image.width, src.image.height};
      const float invW = 1.0f / static_cast<float>(width), invH = 1.0f / static_cast<float>(height);
      s.uv = {static_cast<float>(r.x + p) * invW, static_cast<float>(r.y + p) * invH,
              static_cast<float>(r.x + p + src.image.width) * invW, static_cast<float>(r.y + p + src.image.height) * invH};
      s.page = page.get();
      atlas->sprites.emplace(s.name, std::move(s));
    }
    // Once uploaded the driver holds the only copy; a new context draws the page again.
    page->SetRemake([width, height, placements = std::move(placements)] { return RemakePage(width, height, placements); });
    atlas->pages.push_back(std::move(page));
    if (rest.size() == pending.size()) break;  // nothing fits any more; cannot happen with the size check
    pending = std::move(rest);
  }
  return atlas;
}

Atlas* FindOrLoad(std::string_view atlasName) {
  auto& all = Atlases();
  if (auto it = all.find(atlasName); it != all.end()) return it->second.get();
  auto loaded = LoadAtlas(atlasName);
  Atlas* raw = loaded.get();
  all.emplace(std::string(atlasName), std::move(loaded));  // a missing atlas is remembered as null
  return raw;
}

}  // namespace

const Sprite* SpriteLibrary::Get(std::string_view atlas, std::string_view name) {
  if (!AssetRoot::IsSafeName(std::string(atlas) + "/" + std::string(name))) return nullptr;
  Atlas* a = FindOrLoad(atlas);
  if (!a) return nullptr;
  auto it = a->sprites.find(name);
  return it == a->sprites.end() ? nullptr : &it->second;
}

int SpriteLibrary::PageCount(std::string_view atlas) {
  Atlas* a = FindOrLoad(atlas);
  return a ? static_cast<int>(a->pages.size()) : 0;
}

std::size_t SpriteLibrary::TextureBytes() { return PageBytes(); }

void SpriteLibrary::UnloadAll() {
  Atlases().clear();
  PageBytes() = 0;
}

}  // namespace eng
