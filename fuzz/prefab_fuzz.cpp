// Feeds arbitrary text to the node-template loader, with the shipped templates as the ones it may
// include. Whatever the bytes, loading ends with a tree (or nothing) and reports, never a crash,
// a stack overflow or a hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/assets/AssetRoot.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefab/Prefab.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::log::SetStderrEnabled(false);
  eng::RegisterBuiltinComponents();
  eng::AssetRoot::SetRoot(CW_FUZZ_ASSETS_DIR);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  eng::PrefabReport report;
  auto root = eng::PrefabLoader::FromText(text, "fuzz.json", report);
  (void)root;
  return 0;
}
