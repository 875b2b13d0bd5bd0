#pragma once
// One process per data folder: an advisory lock (flock) on "save.lock" next to the save store.
// The game and every command that writes the store take it exclusively; commands that only read
// it (save export, the simulation continuing a saved game) take it shared, so they may run
// together but never beside a writer. The lock goes with the process: a killed game holds
// nothing, and no stale lock file has to be cleaned up.
//
// Limits: advisory only (it stops Carworks processes, not other programs); a folder that cannot
// hold the lock file (read-only, no lock file yet) is not locked, since no Carworks process can
// write its store either. The browser build keeps its store in the page's own storage and takes
// no lock.
#include <filesystem>
#include <string>

namespace cw {

class DataFolderLock {
 public:
  enum class Mode { Exclusive, Shared };
  static constexpr const char* kFileName = "save.lock";

  DataFolderLock() = default;
  ~DataFolderLock() { Release(); }
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  /// Takes the lock on `folder` without waiting (creating the folder and the lock file when they
  /// are missing). False when another process holds it; `error` then names the folder.
  bool Acquire(const std::filesystem::path& folder, Mode mode, std::string* error);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace cw
