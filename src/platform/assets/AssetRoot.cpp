#include "platform/assets/AssetRoot.hpp"

#include <fstream>
#include <system_error>

#include "platform/log/Log.hpp"

namespace eng {
namespace {
std::filesystem::path& RootSlot() {
  static std::filesystem::path root = "assets";
  return root;
}
}  // namespace

namespace {
std::uint32_t rootGeneration = 1;
}  // namespace

void AssetRoot::SetRoot(std::filesystem::path root) {
  RootSlot() = std::move(root);
  ++rootGeneration;
}
std::uint32_t AssetRoot::Generation() { return rootGeneration; }
const std::filesystem::path& AssetRoot::Root() { return RootSlot(); }

bool AssetRoot::IsSafeName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = name.find('/', start);
    const std::string_view seg = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    for (const char ch : seg) {
      const auto c = static_cast<unsigned char>(ch);
      if (c < 0x20 || c == 0x7F || c == '\\' || c == ':') return false;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

namespace {
// The root as the file system names it (links resolved), made once per root: canonicalising it
// for every asset took a dozen system calls each time.
const std::filesystem::path& CanonicalRoot() {
  static std::filesystem::path canonical;
  static std::uint32_t madeFor = 0;
  if (madeFor != rootGeneration) {
    std::error_code ec;
    canonical = std::filesystem::weakly_canonical(RootSlot(), ec);
    if (ec) canonical.clear();
    // A root that does not exist yet is canonicalised again once it does.
    if (std::filesystem::exists(RootSlot(), ec)) madeFor = rootGeneration;
  }
  return canonical;
}

// True when a folder between the root and `rel` (a safe name with its extension) is a link.
bool FolderOnTheWayIsLink(const std::string& rel) {
  std::error_code ec;
  for (std::size_t slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', slash + 1)) {
    const auto st = std::filesystem::symlink_status(RootSlot() / rel.substr(0, slash), ec);
    if (ec || std::filesystem::is_symlink(st)) return true;
  }
  return false;
}
}  // namespace

std::optional<std::filesystem::path> AssetRoot::Resolve(std::string_view name, std::initializer_list<std::string_view> extensions) {
  if (!IsSafeName(name)) return std::nullopt;
  std::error_code ec;
  for (const std::string_view ext : extensions) {
    const std::string rel = std::string(name) + std::string(ext);
    std::filesystem::path candidate = Root() / rel;
    const auto st = std::filesystem::symlink_status(candidate, ec);
    if (ec || !std::filesystem::exists(st)) continue;
    // No link from the root down: the name has no "..", so the file is inside the root. This is
    // every shipped asset, found with a call per folder instead of resolving the whole path.
    if (!std::filesystem::is_symlink(st) && !FolderOnTheWayIsLink(rel)) {
      if (std::filesystem::is_regular_file(st)) return candidate;
      continue;
    }
    // A link on the way: where it really leads decides. Links that point out of the root are refused.
    if (!std::filesystem::is_regular_file(candidate, ec)) continue;
    const std::filesystem::path real = std::filesystem::weakly_canonical(candidate, ec);
    if (ec || CanonicalRoot().empty()) continue;
    auto inside = real.lexically_relative(CanonicalRoot());
    if (inside.empty() || *inside.begin() == "..") continue;
    return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> AssetRoot::ReadFile(const std::filesystem::path& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  if (size > kMaxFileBytes) {
    log::Error("asset " + path.string() + " is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB; not read");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  // A file that grew while being read is cut at the size checked.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

std::optional<std::string> AssetRoot::ReadText(std::string_view name, std::initializer_list<std::string_view> extensions) {
  auto path = Resolve(name, extensions);
  if (!path) return std::nullopt;
  return ReadFile(*path);
}

}  // namespace eng
