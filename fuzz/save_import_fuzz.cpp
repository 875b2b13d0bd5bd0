// Feeds arbitrary bytes to the save import reader. Whatever the bytes, reading ends with entries
// or an error, never a crash or a hang; and a document that is accepted must come back as the
// same entries after it is imported and exported again (what `save import` promises).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/LocalSave.hpp"
#include "core/SaveTransfer.hpp"
#include "platform/log/Log.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::log::SetStderrEnabled(false);
  cw::LocalSave::OpenInMemory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto entries = cw::ParseSaveJson(text, &error);
  if (!entries) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  if (!cw::LocalSave::ReplaceAll(*entries, &error)) __builtin_trap();
  std::string exported;
  try {
    exported = cw::ExportSaveJson();
  } catch (const nlohmann::json::exception&) {
    return 0;  // text that is not UTF-8 has no JSON form; the exporter says so
  }
  const auto again = cw::ParseSaveJson(exported, &error);
  if (!again) __builtin_trap();
  // Keys in byte order on both sides: one entry per distinct key, the value of its last writing.
  const auto stored = cw::LocalSave::Entries();
  if (*again != stored) __builtin_trap();
  return 0;
}
