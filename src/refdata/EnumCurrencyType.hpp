#pragma once
// The materials that builds are paid in. The design tables name them, so they live with the tables.
#include <cstdint>
#include <string>

#include "core/EnumNames.hpp"

namespace cw {

enum class EnumCurrencyType : std::int32_t {
  None = 0,
  Glass = 1,
  Metal = 2,
  Glass3 = 3,
  Glass4 = 4,
  MetalPiece = 5,
  MetalCurved = 6,
  MetalStrip = 7,
  Paint = 8,
};

template <>
struct EnumInfo<EnumCurrencyType> {
  static constexpr std::array<std::pair<EnumCurrencyType, std::string_view>, 9> entries{{
      {EnumCurrencyType::None, "None"},
      {EnumCurrencyType::Glass, "Glass"},
      {EnumCurrencyType::Metal, "Metal"},
      {EnumCurrencyType::Glass3, "Glass3"},
      {EnumCurrencyType::Glass4, "Glass4"},
      {EnumCurrencyType::MetalPiece, "MetalPiece"},
      {EnumCurrencyType::MetalCurved, "MetalCurved"},
      {EnumCurrencyType::MetalStrip, "MetalStrip"},
      {EnumCurrencyType::Paint, "Paint"},
  }};
};

inline std::string ToString(EnumCurrencyType v) { return std::string(EnumName(v)); }

}  // namespace cw
