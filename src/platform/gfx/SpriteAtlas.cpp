#include "platform/gfx/SpriteAtlas.hpp"

#include <stb/stb_rect_pack.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>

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

// The sprite whose top-left pixel is (x, y) on a page of `pageSize`.
Sprite MakeSprite(std::string_view atlasName, std::string name, int x, int y, glm::ivec2 size, Texture* page, glm::ivec2 pageSize) {
  Sprite s;
  s.atlas = std::string(atlasName);
  s.name = std::move(name);
  s.size = size;
  const glm::vec2 inv = 1.0f / glm::vec2(pageSize);
  s.uv = {static_cast<float>(x) * inv.x, static_cast<float>(y) * inv.y, static_cast<float>(x + size.x) * inv.x,
          static_cast<float>(y + size.y) * inv.y};
  s.page = page;
  return s;
}

// A loose sprite: a PNG of the atlas folder, sized from its header.
struct LooseSprite {
  std::string name;
  std::filesystem::path file;
  glm::ivec2 size{0};
};

// Where a loose sprite goes on its page, for the page's pixel source.
struct Placement {
  std::filesystem::path file;
  int x = 0, y = 0;  // top-left pixel, padding excluded
  glm::ivec2 size{0};
};

// Decodes the placed PNGs into a page when it is first drawn. A PNG that no longer reads as its
// header promised stays transparent, and says so.
Texture::PixelSource LoosePagePixels(glm::ivec2 pageSize, std::vector<Placement> placed) {
  return [placed = std::move(placed), pageSize]() {
    Bitmap page(pageSize.x, pageSize.y, 4);
    for (const Placement& at : placed) {
      const auto img = Bitmap::LoadPng(at.file);
      if (!img || img->width != at.size.x || img->height != at.size.y) {
        log::Error("sprite " + at.file.string() + " changed or no longer decodes; drawn transparent");
        continue;
      }
      Blit(page, *img, at.x, at.y);
    }
    return page;
  };
}

// The PNGs of an atlas folder, names sorted, each checked from its header against the size limits
// and the texture budget: the same sprites are kept within the budget whatever order the folder
// lists in, and packing is deterministic.
std::vector<LooseSprite> LooseSprites(const std::string& folderName, const std::vector<std::string>& stems) {
  std::vector<LooseSprite> sprites;
  std::size_t sourceBytes = 0;  // sprites kept so far, inside what the budget has left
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
    sourceBytes += bytes;
    sprites.push_back(LooseSprite{stem, std::move(*resolved), {size->x, size->y}});
  }
  return sprites;
}

// Packs the folder's sprites onto as few pages of the smallest sufficient size as hold them. Only
// the sizes are needed: each page decodes its PNGs when it is first drawn.
std::unique_ptr<Atlas> PackLoose(std::string_view atlasName, const std::string& folderName, const std::vector<std::string>& stems) {
  const std::vector<LooseSprite> sources = LooseSprites(folderName, stems);
  auto atlas = std::make_unique<Atlas>();
  std::vector<std::size_t> pending(sources.size());
  for (std::size_t i = 0; i < pending.size(); ++i) pending[i] = i;
  const int p = SpriteLibrary::kPadding;
  while (!pending.empty()) {
    long area = 0;
    for (std::size_t i : pending) area += static_cast<long>(sources[i].size.x + 2 * p) * (sources[i].size.y + 2 * p);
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
        r.w = sources[pending[k]].size.x + 2 * p;
        r.h = sources[pending[k]].size.y + 2 * p;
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
    int usedW = 1, usedH = 1;
    for (const stbrp_rect& r : rects)
      if (r.was_packed) {
        usedW = std::max(usedW, r.x + r.w);
        usedH = std::max(usedH, r.y + r.h);
      }
    width = usedW;
    height = usedH;
    if (PageBytes() + RgbaBytes(width, height) > SpriteLibrary::kMaxTextureBytes) {
      log::Error("atlas " + folderName + ": " + std::to_string(pending.size()) + " sprites would take sprites past their texture budget of " +
                 std::to_string(SpriteLibrary::kMaxTextureBytes >> 20) + " MB; not loaded");
      break;
    }
    PageBytes() += RgbaBytes(width, height);
    auto page = std::make_unique<Texture>();
    std::vector<std::size_t> rest;
    std::vector<Placement> placed;
    for (const stbrp_rect& r : rects) {
      const LooseSprite& src = sources[pending[static_cast<std::size_t>(r.id)]];
      if (!r.was_packed) {
        rest.push_back(pending[static_cast<std::size_t>(r.id)]);
        continue;
      }
      placed.push_back(Placement{src.file, r.x + p, r.y + p, src.size});
      atlas->sprites.emplace(src.name, MakeSprite(atlasName, src.name, r.x + p, r.y + p, src.size, page.get(), {width, height}));
    }
    page->Defer(width, height, LoosePagePixels({width, height}, std::move(placed)));
    atlas->pages.push_back(std::move(page));
    if (rest.size() == pending.size()) break;  // nothing fits any more; cannot happen with the size check
    pending = std::move(rest);
  }
  return atlas;
}

// The packed atlas: its layout table "Atlas/<name>.atlas.tsv" and its page "Atlas/<name>.atlas.png"
// (tools/make_ui_atlas.py). A table that is not well formed, or a page whose header does not
// match it, is refused as a whole (logged): the caller then packs the loose sprites.
struct PackedTable {
  glm::ivec2 pageSize{0};
  struct Entry {
    std::string name;
    int x = 0, y = 0;
    glm::ivec2 size{0};
    std::uintmax_t pngBytes = 0;
  };
  std::vector<Entry> sprites;  // sorted by name
  std::filesystem::path page;
};

std::optional<PackedTable> ReadPackedTable(std::string_view atlasName) {
  const std::string base = "Atlas/" + std::string(atlasName) + ".atlas";
  const auto tableFile = AssetRoot::Resolve(base, {".tsv"});
  if (!tableFile) return std::nullopt;
  const auto text = AssetRoot::ReadFile(*tableFile);
  const auto refuse = [&](const std::string& why) -> std::optional<PackedTable> {
    log::Error("atlas table " + base + ".tsv: " + why + "; the loose sprites are packed instead");
    return std::nullopt;
  };
  if (!text) return refuse("not readable");
  PackedTable table;
  std::istringstream in(*text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty()) continue;
    std::istringstream fields(line);
    std::string kind;
    std::getline(fields, kind, '\t');
    const std::string where = "line " + std::to_string(lineNo);
    if (kind == "page" && lineNo == 1) {
      if (!(fields >> table.pageSize.x >> table.pageSize.y) || table.pageSize.x < 1 || table.pageSize.y < 1 ||
          table.pageSize.x > SpriteLibrary::kMaxPageSize || table.pageSize.y > SpriteLibrary::kMaxPageSize)
        return refuse(where + ": the page must be 1 to " + std::to_string(SpriteLibrary::kMaxPageSize) + " pixels on a side");
      continue;
    }
    if (kind != "sprite" || table.pageSize.x == 0) return refuse(where + ": expected " + (table.pageSize.x ? "a sprite" : "the page first"));
    PackedTable::Entry e;
    std::getline(fields, e.name, '\t');
    if (!(fields >> e.x >> e.y >> e.size.x >> e.size.y >> e.pngBytes) || !AssetRoot::IsSafeName(e.name) ||
        e.name.find('/') != std::string::npos)
      return refuse(where + ": expected sprite NAME X Y WIDTH HEIGHT PNG_BYTES");
    const int p = SpriteLibrary::kPadding;
    if (e.size.x < 1 || e.size.y < 1 || e.size.x > SpriteLibrary::kMaxSpriteEdge || e.size.y > SpriteLibrary::kMaxSpriteEdge ||
        e.x < p || e.y < p || e.x + e.size.x + p > table.pageSize.x || e.y + e.size.y + p > table.pageSize.y)
      return refuse(where + ": sprite " + e.name + " is not inside the page with its border");
    table.sprites.push_back(std::move(e));
  }
  if (table.pageSize.x == 0) return refuse("no page line");
  std::sort(table.sprites.begin(), table.sprites.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  for (std::size_t i = 1; i < table.sprites.size(); ++i)
    if (table.sprites[i].name == table.sprites[i - 1].name) return refuse("sprite " + table.sprites[i].name + " listed twice");
  const auto page = AssetRoot::Resolve(base, {".png"});
  const auto size = page ? Bitmap::PngSize(*page) : std::nullopt;
  if (!size || size->x != table.pageSize.x || size->y != table.pageSize.y)
    return refuse(base + ".png is missing or not the table's " + std::to_string(table.pageSize.x) + " x " +
                  std::to_string(table.pageSize.y) + " page");
  table.page = *page;
  return table;
}

// True when the folder holds exactly the PNGs the table was packed from (names and file sizes).
bool TableMatchesFolder(const PackedTable& table, const std::vector<std::string>& stems, const std::filesystem::path& folder,
                        std::string& why) {
  if (stems.size() != table.sprites.size()) {
    why = std::to_string(stems.size()) + " PNGs in the folder, " + std::to_string(table.sprites.size()) + " in the table";
    return false;
  }
  for (std::size_t i = 0; i < stems.size(); ++i) {
    const PackedTable::Entry& e = table.sprites[i];
    std::error_code ec;
    if (stems[i] != e.name || std::filesystem::file_size(folder / (stems[i] + ".png"), ec) != e.pngBytes || ec) {
      why = stems[i] + ".png is not the one packed";
      return false;
    }
  }
  return true;
}

std::unique_ptr<Atlas> FromTable(std::string_view atlasName, const PackedTable& table) {
  const std::size_t bytes = RgbaBytes(table.pageSize.x, table.pageSize.y);
  if (PageBytes() + bytes > SpriteLibrary::kMaxTextureBytes) {
    log::Error("atlas " + std::string(atlasName) + ": its page would take sprites past their texture budget of " +
               std::to_string(SpriteLibrary::kMaxTextureBytes >> 20) + " MB; not loaded");
    return std::make_unique<Atlas>();
  }
  PageBytes() += bytes;
  auto atlas = std::make_unique<Atlas>();
  auto page = std::make_unique<Texture>();
  page->Defer(table.pageSize.x, table.pageSize.y, [file = table.page, size = table.pageSize]() {
    auto img = Bitmap::LoadPng(file);
    if (!img || img->width != size.x || img->height != size.y) {
      log::Error("atlas page " + file.string() + " changed or no longer decodes; its sprites draw transparent");
      return Bitmap();
    }
    return std::move(*img);
  });
  for (const PackedTable::Entry& e : table.sprites)
    atlas->sprites.emplace(e.name, MakeSprite(atlasName, e.name, e.x, e.y, e.size, page.get(), table.pageSize));
  atlas->pages.push_back(std::move(page));
  return atlas;
}

// The packed atlas when it is the folder's packing (or there is no folder), else the folder's
// loose sprites packed here; null when there is neither.
std::unique_ptr<Atlas> LoadAtlas(std::string_view atlasName) {
  const std::string folderName = "Atlas/" + std::string(atlasName);
  if (!AssetRoot::IsSafeName(folderName)) return nullptr;
  const std::filesystem::path folder = AssetRoot::Root() / folderName;
  std::error_code ec;
  const bool hasFolder = std::filesystem::is_directory(folder, ec);
  std::vector<std::string> stems;
  if (hasFolder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
      if (entry.is_regular_file() && entry.path().extension() == ".png") stems.push_back(entry.path().stem().string());
    std::sort(stems.begin(), stems.end());
  }
  if (const auto table = ReadPackedTable(atlasName)) {
    std::string why;
    if (!hasFolder || TableMatchesFolder(*table, stems, folder, why)) return FromTable(atlasName, *table);
    log::Warning("atlas " + folderName + ": packing its loose sprites, the packed atlas is older (" + why + ")");
  }
  if (!hasFolder) return nullptr;
  return PackLoose(atlasName, folderName, stems);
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
