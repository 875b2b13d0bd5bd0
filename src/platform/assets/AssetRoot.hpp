#pragma once
// The one folder all assets are read from, and the safe mapping from asset names to files in it.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

/// Asset names are relative, "/"-separated paths without extension ("refdata/carpart",
/// "Prefab/Zadazi/Zadazi1", "Atlas/Icons/MGlass"). A name is refused (treated as missing) when it
/// could leave the root: empty, absolute, containing "..", ".", an empty segment, a backslash, a
/// NUL or another control character.
class AssetRoot {
 public:
  /// Sets the root folder (the shipped assets/ by default; --assets overrides).
  static void SetRoot(std::filesystem::path root);
  static const std::filesystem::path& Root();
  /// Counts SetRoot calls: what is read from the root once (the string tables) is read again
  /// when it moves.
  static std::uint32_t Generation();

  /// True when `name` is a well-formed asset name that stays inside the root.
  static bool IsSafeName(std::string_view name);
  /// The file for `name` with the first of `extensions` (each with its dot, "" for none) that
  /// exists as a regular file inside the root; nothing when the name is unsafe or no file exists.
  /// Symbolic links that resolve outside the root are refused too.
  static std::optional<std::filesystem::path> Resolve(std::string_view name, std::initializer_list<std::string_view> extensions);
  /// Largest asset file read, in bytes (8 MiB; the largest shipped asset is under 100 KB). Checked
  /// from the file's size before anything is read.
  static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{8} << 20;
  /// Whole file as bytes (text assets are UTF-8), or nothing.
  static std::optional<std::string> ReadText(std::string_view name, std::initializer_list<std::string_view> extensions);
  /// Reads a file that Resolve returned; nothing when it cannot be read or is larger than
  /// kMaxFileBytes (logged as an error naming the file).
  static std::optional<std::string> ReadFile(const std::filesystem::path& path);
};

}  // namespace eng
