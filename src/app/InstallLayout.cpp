/*
 * Works out which folders the game uses from the executable's place and the environment, and moves
 * old log files to their new home. Shipped files are looked for on disk, the installed place
 * before the source tree, while the player's folders are only computed as paths and not created.
 * MoveOldStateFiles is the one function here that changes the disk.
 */
#include "app/InstallLayout.hpp"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace cw::install {

namespace {

// With XDG_DATA_HOME=/srv/d the result is /srv/d/carworks; a relative value is ignored and HOME is
// used. Without a usable HOME the files go under the current folder.
fs::path BaseDirFromEnv(const char* variable, const char* homeDefault) {
  if (const char* v = std::getenv(variable); v && *v && fs::path(v).is_absolute()) return fs::path(v) / "carworks";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / homeDefault / "carworks";
  return fs::current_path() / "carworks-data";
}

// An error, such as a missing path or no permission, counts as "not a directory" instead of
// throwing.
bool IsDirectory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

}  // namespace

fs::path ExecutableDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return exe.parent_path();
}

// Without the empty test, an empty path would look for refdata in the current folder.
bool IsAssetFolder(const fs::path& dir) { return !dir.empty() && IsDirectory(dir / "refdata"); }

AssetSearch FindAssets(const fs::path& exeDir, const fs::path& sourceAssets) {
  AssetSearch s;
  std::vector<fs::path> candidates;
  // Normalizing only rewrites the text: /opt/x/bin becomes /opt/x/share/carworks/assets, which
  // also reads better in the message.
  if (!exeDir.empty()) candidates.push_back((exeDir / kSharedFromBin / "assets").lexically_normal());
  if (!sourceAssets.empty()) candidates.push_back(sourceAssets);
  for (const fs::path& c : candidates) {
    s.tried.push_back(c);
    if (IsAssetFolder(c)) {
      s.found = c;
      break;
    }
  }
  return s;
}

std::string NoAssetsMessage(const AssetSearch& search) {
  std::string text = "no game assets found (looked in";
  for (std::size_t i = 0; i < search.tried.size(); ++i) text += (i ? ", " : " ") + search.tried[i].string();
  if (search.tried.empty()) text += " no folder";
  text += "); reinstall the game or name the asset folder with --assets DIR";
  return text;
}

fs::path FindTools(const fs::path& exeDir, const fs::path& sourceTools) {
  if (!exeDir.empty()) {
    const fs::path installed = (exeDir / kSharedFromBin / "tools").lexically_normal();
    if (IsDirectory(installed)) return installed;
  }
  // Returned unchecked, so it may be empty or name a folder that is not there.
  return sourceTools;
}

fs::path DataDirFromEnv() { return BaseDirFromEnv("XDG_DATA_HOME", ".local/share"); }
fs::path StateDirFromEnv() { return BaseDirFromEnv("XDG_STATE_HOME", ".local/state"); }

std::vector<std::string> MoveOldStateFiles(const fs::path& dataDir, const fs::path& stateDir) {
  std::vector<std::string> moved;
  std::error_code ec;
  // When stateDir does not exist yet, equivalent reports an error and returns false, so the move
  // goes ahead.
  if (dataDir.empty() || stateDir.empty() || fs::equivalent(dataDir, stateDir, ec)) return moved;
  // The log rotates into carworks.1.log and carworks.2.log beside carworks.log.
  const char* const names[] = {"carworks.log", "carworks.1.log", "carworks.2.log", "carworks.3.log", "analytics.jsonl"};
  for (const char* name : names) {
    const fs::path from = dataDir / name;
    const fs::path to = stateDir / name;
    // symlink_status does not follow links: a link in dataDir is left alone, and even a dangling
    // link in stateDir counts as taken.
    if (!fs::is_regular_file(fs::symlink_status(from, ec)) || fs::exists(fs::symlink_status(to, ec))) continue;
    // Created only once there is a file to move. A failure here shows up in the rename, which sets
    // ec afresh.
    fs::create_directories(stateDir, ec);
    fs::rename(from, to, ec);
    if (ec) {
      // Another file system: copy, then remove the old one only once the copy is whole.
      ec.clear();
      if (fs::copy_file(from, to, ec) && !ec) fs::remove(from, ec);
      // One file's failure does not stop the others; it is just left out of the result.
      if (ec) continue;
    }
    moved.emplace_back(name);
  }
  return moved;
}

}  // namespace cw::install
