#pragma once
// A full disk on demand, for the save store's disk-full tests: an SQLite file layer (VFS) over
// the system's default one that passes every call through, except that while "full" is set each
// write to a file fails with SQLITE_FULL, as a disk without free space makes it fail. SQLite's
// own recovery (rolling the transaction back, ignoring a log's unfinished frames) is what runs.
// Main thread only; the store uses it only when its test variable is set (core/SaveStore.hpp).
namespace cw::diskfull {

/// Registers the layer with SQLite (once; not as the default) and returns its name, or null
/// when SQLite has no default layer to wrap.
const char* VfsName();
/// While true, writes through the layer fail with SQLITE_FULL.
void SetFull(bool full);

}  // namespace cw::diskfull
