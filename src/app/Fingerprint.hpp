#pragma once
// Fingerprints a recording compares before it replays: the asset folder (its design tables apart)
// and the save store's contents. A fingerprint tells builds and saves apart; it is no defence
// against someone forging one on purpose (64-bit FNV-1a, written as 16 hex digits).
#include <filesystem>
#include <string>

#include "core/SaveValue.hpp"

namespace cw {

struct AssetPrints {
  std::string assets;  // every file but refdata/ and icons/ (the window's): templates, windows, sounds, ...
  std::string tables;  // the design tables, refdata/
  std::string error;   // why the folder could not be read, else empty
};

/// Fingerprints every regular file under `assets` by its relative path and bytes, in path order,
/// so the same files give the same prints wherever the folder lies.
AssetPrints AssetFingerprint(const std::filesystem::path& assets);
/// Fingerprint of save entries: keys, value types and exact values all count.
std::string SaveFingerprint(const SaveEntries& entries);

}  // namespace cw
