/*
 * Puts a switchable write failure between SQLite and its default file layer. VfsName copies the
 * default layer's table, swaps in Open and registers the result. Open has the default layer open
 * the real file in the bytes behind our File record, then installs methods that forward to that
 * file. Write alone consults the flag set by SetFull, so a change also reaches files that are
 * already open.
 */
#include "core/DiskFullVfs.hpp"

#include <sqlite3.h>

namespace cw::diskfull {
namespace {

bool g_full = false;
// Null until VfsName has found the default layer, so it also marks the set-up as done.
sqlite3_vfs* g_base = nullptr;
// SQLite keeps a pointer to a registered layer, so this needs static lifetime.
sqlite3_vfs g_vfs;

// Our file record: SQLite allocates szOsFile bytes for it; the real file follows it.
struct File {
  // Must stay the first member: SQLite passes a sqlite3_file pointer, which Of casts back to File.
  sqlite3_file base;
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
sqlite3_file* Real(sqlite3_file* f) { return Of(f)->real(); }

int Close(sqlite3_file* f) {
  // A null method table means the real file was never opened, so there is nothing to close.
  const int rc = Real(f)->pMethods ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK;
  return rc;
}
int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return Real(f)->pMethods->xRead(Real(f), p, n, at); }
int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
  // Fails before the real write, so the file's bytes stay as they were; truncating and syncing
  // still go through.
  return g_full ? SQLITE_FULL : Real(f)->pMethods->xWrite(Real(f), p, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** p) {
  return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, p);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), at, n, p); }
int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), at, p); }

// Version 2 and 3 calls are offered only when the real file has them.
sqlite3_io_methods MethodsLike(const sqlite3_io_methods* real) {
  sqlite3_io_methods m{};
  m.iVersion = real->iVersion;
  m.xClose = Close;
  m.xRead = Read;
  m.xWrite = Write;
  m.xTruncate = Truncate;
  m.xSync = Sync;
  m.xFileSize = FileSize;
  m.xLock = Lock;
  m.xUnlock = Unlock;
  m.xCheckReservedLock = CheckReservedLock;
  m.xFileControl = FileControl;
  m.xSectorSize = SectorSize;
  m.xDeviceCharacteristics = DeviceCharacteristics;
  if (real->iVersion >= 2) {
    m.xShmMap = ShmMap;
    m.xShmLock = ShmLock;
    m.xShmBarrier = ShmBarrier;
    m.xShmUnmap = ShmUnmap;
  }
  if (real->iVersion >= 3) {
    m.xFetch = Fetch;
    m.xUnfetch = Unfetch;
  }
  return m;
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  sqlite3_file* real = Real(f);
  // The default layer gets its own object, not ours, whose pAppData is cleared.
  const int rc = g_base->xOpen(g_base, name, real, flags, outFlags);
  if (rc != SQLITE_OK || !real->pMethods) {
    // A null method table tells SQLite not to call xClose on this file.
    f->pMethods = nullptr;
    return rc;
  }
  // The default layer gives every file of one kind the same methods: one table per version.
  static sqlite3_io_methods byVersion[4];
  // Keeps the index within 1 to 3: a version 4 table would use slot 3.
  const int v = real->pMethods->iVersion < 1 ? 1 : (real->pMethods->iVersion > 3 ? 3 : real->pMethods->iVersion);
  // A zero version marks a slot not yet filled.
  if (byVersion[v].iVersion == 0) byVersion[v] = MethodsLike(real->pMethods);
  f->pMethods = &byVersion[v];
  return rc;
}

}  // namespace

const char* VfsName() {
  if (g_base) return g_vfs.zName;
  g_base = sqlite3_vfs_find(nullptr);
  if (!g_base) return nullptr;
  g_vfs = *g_base;
  g_vfs.zName = "cw-disk-full";
  // SQLite allocates this many bytes per open file: an 8-byte File before a 120-byte default
  // record makes 128.
  g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_base->szOsFile;
  g_vfs.xOpen = Open;
  g_vfs.pAppData = nullptr;
  g_vfs.pNext = nullptr;
  sqlite3_vfs_register(&g_vfs, 0);
  return g_vfs.zName;
}

void SetFull(bool full) { g_full = full; }

}  // namespace cw::diskfull
