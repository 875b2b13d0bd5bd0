#pragma once
// The page's persistent folder: IndexedDB mounted as a file system (IDBFS) at kDataDir before main
// (index.html mounts it and loads it into memory). Files written there live in memory until a sync
// copies them to IndexedDB; a killed browser keeps what the last finished sync copied.
namespace eng {

class WebStorage {
 public:
  /// The synced folder. Only the save store belongs here: logs and analytics stay outside, so a
  /// sync copies nothing but saves.
  static constexpr const char* kDataDir = "/data";
  /// False when the browser refused IndexedDB (private browsing, storage disabled): the folder is
  /// then plain memory and lost on reload. The page shows a notice in that case.
  static bool Available();
  /// Copies the folder to IndexedDB. Requests made while a sync runs are merged into one more sync
  /// after it, so a burst of commits costs at most two syncs. Nothing when storage is unavailable.
  /// `upTo` is the caller's count of what the copy covers (the store's committed transactions);
  /// the page reports the last one a finished sync covered as Module.cwStorage.synced.
  static void RequestSync(double upTo);
  /// Syncs finished since start (for the page's status).
  static int SyncsDone();
};

}  // namespace eng
