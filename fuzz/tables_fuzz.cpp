// Feeds arbitrary text through the table parser and the converters of all three row classes.
// Whatever the bytes, parsing must end with reports and defaults, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/log/Log.hpp"
#include "refdata/D2TableMgr.hpp"
#include "refdata/RefBase.hpp"
#include "refdata/RefCarPart.hpp"
#include "refdata/RefFacilityData.hpp"
#include "refdata/RefUnits.hpp"

namespace {

template <class T>
void Convert(const cw::TableInfo& info) {
  cw::RefMap<int, T> map;
  cw::D2TableMgr::LoadByTable<int, T>(map, info);
  // A conversion, failed or not, must not leave its row behind as the current one.
  if (cw::RefBase::lineValue != nullptr) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::log::SetStderrEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const cw::TableInfo info = cw::D2TableMgr::LoadTableByText("fuzz", text, 2, 3);
  Convert<cw::RefUnits>(info);
  Convert<cw::RefCarPart>(info);
  Convert<cw::RefFacilityData>(info);
  return 0;
}
