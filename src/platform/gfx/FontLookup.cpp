/*
 * Asks fontconfig once per process for the files that hold DejaVu Sans, regular and bold, and for
 * faces covering Chinese. FindSystemFonts loads a configuration and runs Find for each need; Find
 * describes the wanted font, takes fontconfig's sorted list and keeps up to four existing files
 * that pass its own tests. The paths are copied out as strings, so the patterns and the
 * configuration can be freed before the result is returned. In the browser build the lists are
 * empty.
 */
#include "platform/gfx/FontLookup.hpp"

#include <filesystem>
#include <memory>

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

namespace eng {

const std::vector<std::string>& SystemFontFiles(FontNeed need) {
  static const SystemFontSet found = FindSystemFonts();
  return found.For(need);
}

#ifdef __EMSCRIPTEN__
SystemFontSet FindSystemFonts() { return {}; }
#else
namespace {
struct PatternFree {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetFree {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct ConfigFree {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};

constexpr FcChar32 kZhong = 0x4E2D;  // 中: a face that lacks it covers no Chinese the game shows

// The string belongs to the pattern, so it is copied here, before the set that owns the pattern is
// freed.
std::string FileOf(FcPattern* font) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return {};
  return reinterpret_cast<const char*>(file);
}

// A font may carry several family names, so each index is tried until fontconfig reports no more.
bool HasFamily(FcPattern* font, const char* family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
  return false;
}

// A missing value reads as -1, which fails the slant and bold tests in Find but passes the regular
// one.
int IntOf(FcPattern* font, const char* object) {
  int value = -1;
  return FcPatternGetInteger(font, object, 0, &value) == FcResultMatch ? value : -1;
}

bool CoversChinese(FcPattern* font) {
  FcCharSet* chars = nullptr;
  return FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) == FcResultMatch && FcCharSetHasChar(chars, kZhong);
}

std::vector<std::string> Find(FcConfig* config, FontNeed need) {
  std::unique_ptr<FcPattern, PatternFree> want(FcPatternCreate());
  if (need == FontNeed::Chinese) {
    FcPatternAddString(want.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddString(want.get(), FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  } else {
    FcPatternAddString(want.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcPatternAddInteger(want.get(), FC_WEIGHT, need == FontNeed::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(want.get(), FC_SLANT, FC_SLANT_ROMAN);
  }
  // Both substitutions must run before FcFontSort, which expects a completed pattern.
  FcConfigSubstitute(config, want.get(), FcMatchPattern);
  FcDefaultSubstitute(want.get());
  FcResult result = FcResultNoMatch;
  // Sorted best first; fontconfig always answers with something, so each candidate is checked
  // for what was asked (the family, or Chinese coverage) before it is kept.
  std::unique_ptr<FcFontSet, FontSetFree> sorted(FcFontSort(config, want.get(), FcFalse, nullptr, &result));
  std::vector<std::string> files;
  if (!sorted) return files;
  for (int i = 0; i < sorted->nfont && files.size() < 4; ++i) {
    FcPattern* font = sorted->fonts[i];
    if (need == FontNeed::Chinese ? !CoversChinese(font) : !HasFamily(font, "DejaVu Sans")) continue;
    if (need != FontNeed::Chinese) {
      // The upright face of the asked weight: no oblique, no bold standing in for the book face.
      const int weight = IntOf(font, FC_WEIGHT);
      if (IntOf(font, FC_SLANT) != FC_SLANT_ROMAN) continue;
      // With fontconfig's values, regular 80 and medium 100 stay below demibold 180, bold takes
      // 200 and up, and a demibold face serves neither.
      if (need == FontNeed::Bold ? weight < FC_WEIGHT_BOLD : weight >= FC_WEIGHT_DEMIBOLD) continue;
    }
    std::string file = FileOf(font);
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) continue;
    bool seen = false;
    // A collection may turn up once for each face in it, while the font loader opens only face 0,
    // so one path is enough.
    for (const auto& f : files) seen = seen || f == file;
    if (!seen) files.push_back(std::move(file));
  }
  return files;
}
}  // namespace

SystemFontSet FindSystemFonts() {
  // A private configuration, freed before returning: nothing of fontconfig stays resident.
  std::unique_ptr<FcConfig, ConfigFree> config(FcInitLoadConfigAndFonts());
  if (!config) return {};
  return {Find(config.get(), FontNeed::Regular), Find(config.get(), FontNeed::Bold), Find(config.get(), FontNeed::Chinese)};
}
#endif

}  // namespace eng
