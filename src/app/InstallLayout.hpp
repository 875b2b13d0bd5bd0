#pragma once
// Where an installed or a development copy of carworks finds its files. An installed copy keeps
// its shipped assets and tools under <prefix>/share/carworks, found from the executable's own
// path at run time, so a copy unpacked or moved to another prefix still runs from any folder. A
// development build also falls back to the source tree it was built from.
//
// The player's files follow the desktop's base directories: saves in $XDG_DATA_HOME/carworks
// (~/.local/share/carworks), the log and analytics in $XDG_STATE_HOME/carworks
// (~/.local/state/carworks). A --data-dir given on the command line keeps all three together.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cw::install {

/// The folders below the prefix, relative to the executable's folder (<prefix>/bin).
inline constexpr const char* kSharedFromBin = "../share/carworks";

/// The running executable's folder (/proc/self/exe), or empty when the system does not say.
std::filesystem::path ExecutableDir();

/// A folder holds game assets when it has the design tables' folder.
bool IsAssetFolder(const std::filesystem::path& dir);

struct AssetSearch {
  std::optional<std::filesystem::path> found;
  std::vector<std::filesystem::path> tried;  // in the order looked at, for the message
};

/// The installed assets next to the executable (`exeDir`/../share/carworks/assets), then the
/// development tree's (`sourceAssets`, empty for a build that has none). The first that holds
/// assets wins; `tried` lists every place looked at.
AssetSearch FindAssets(const std::filesystem::path& exeDir, const std::filesystem::path& sourceAssets);

/// The message for a search that found nothing: names every folder looked at and the way out.
std::string NoAssetsMessage(const AssetSearch& search);

/// The installed tools (`exeDir`/../share/carworks/tools) when they are there, else `sourceTools`.
std::filesystem::path FindTools(const std::filesystem::path& exeDir, const std::filesystem::path& sourceTools);

/// Reads the environment the way the desktop's base directories do: an unset or empty variable,
/// or one that is not an absolute path, falls back to the home folder's default.
std::filesystem::path DataDirFromEnv();   // $XDG_DATA_HOME/carworks
std::filesystem::path StateDirFromEnv();  // $XDG_STATE_HOME/carworks

/// Moves the log files and analytics.jsonl that older versions kept beside the saves in
/// `dataDir` into `stateDir`, once: files already in `stateDir` are never replaced. Returns the
/// names moved.
std::vector<std::string> MoveOldStateFiles(const std::filesystem::path& dataDir, const std::filesystem::path& stateDir);

}  // namespace cw::install
