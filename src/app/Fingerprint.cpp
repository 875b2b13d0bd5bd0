/*
 * Hashes the asset folder and a set of save entries into hex strings that can be compared for
 * equality. The folder walk first collects relative paths, sorts them, then feeds each file into
 * one of two running hashes, so a changed design table shows apart from any other change. Save
 * entries go through the same hash, each tagged with its type. The hash depends on order and on
 * exact bytes, so changing what is fed in, or its order, makes earlier fingerprints stop matching.
 */
#include "app/Fingerprint.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>


namespace cw {

namespace {

namespace fs = std::filesystem;

class Fnv1a {
 public:
  // The cast matters: where char is signed, a byte such as 0x80 would widen to a negative number
  // and flip the upper bits of the hash too.
  void Add(std::string_view bytes) {
    for (const char c : bytes) {
      hash_ ^= static_cast<unsigned char>(c);
      hash_ *= 0x100000001b3ull;
    }
  }
  std::string Hex() const {
    // Sixteen digits, zero-padded, and the terminating null.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash_));
    return buf;
  }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

// Path, a separator no path holds, the size, the bytes: files cannot run into each other.
bool AddFile(Fnv1a& h, const fs::path& file, const std::string& rel) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  h.Add(rel);
  h.Add(std::string_view("\0", 1));
  h.Add(std::to_string(bytes.size()));
  h.Add(std::string_view("\0", 1));
  h.Add(bytes);
  return !in.bad();
}

}  // namespace

AssetPrints AssetFingerprint(const fs::path& assets) {
  AssetPrints out;
  std::error_code ec;
  std::vector<std::string> files;
  // The error_code forms do not throw; failing to open the folder or to advance ends the loop and
  // is reported below.
  for (fs::recursive_directory_iterator it(assets, ec), end; !ec && it != end; it.increment(ec)) {
    // The generic form uses forward slashes, which the prefix tests below rely on.
    if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), assets, ec).generic_string());
  }
  if (ec) {
    out.error = "cannot read the asset folder " + assets.string() + ": " + ec.message();
    return out;
  }
  // Directory order is unspecified, and the hash depends on order.
  std::sort(files.begin(), files.end());
  Fnv1a a, t;
  for (const std::string& rel : files) {
    // The desktop window's icons are no part of play, and the page ships without them.
    if (rel.rfind("icons/", 0) == 0) continue;
    const bool table = rel.rfind("refdata/", 0) == 0;
    if (!AddFile(table ? t : a, assets / rel, rel)) {
      // Both prints are still empty here, as they are assigned only after the last file.
      out.error = "cannot read " + (assets / rel).string();
      return out;
    }
  }
  out.assets = a.Hex();
  out.tables = t.Hex();
  return out;
}

std::string SaveFingerprint(const SaveEntries& entries) {
  Fnv1a h;
  const std::string_view sep("\0", 1);
  for (const auto& [key, v] : entries) {
    h.Add(key);
    h.Add(sep);
    switch (v.kind) {
      // The leading letter keeps types apart: the integer 1 feeds "i1", the text "1" feeds "t1:1".
      case SaveValue::Kind::Int: h.Add("i" + std::to_string(v.i)); break;
      case SaveValue::Kind::Float: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "f%a", v.f);  // exact bits, no rounding
        h.Add(buf);
        break;
      }
      case SaveValue::Kind::Text: h.Add("t" + std::to_string(v.s.size()) + ":" + v.s); break;
    }
    h.Add(sep);
  }
  return h.Hex();
}

}  // namespace cw
