#pragma once
// The materials that builds are paid in, and the build state of anything that is built.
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

/// Build state of facilities and car parts, saved as its integer value.
enum class BuildingState : std::int32_t {
  Lock = 0,
  Building = 1,
  WaitBuildOver = 2,
  BuildOver = 3,
};

template <>
struct EnumInfo<BuildingState> {
  static constexpr std::array<std::pair<BuildingState, std::string_view>, 4> entries{{
      {BuildingState::Lock, "Lock"},
      {BuildingState::Building, "Building"},
      {BuildingState::WaitBuildOver, "WaitBuildOver"},
      {BuildingState::BuildOver, "BuildOver"},
  }};
};

inline std::string ToString(EnumCurrencyType v) { return std::string(EnumName(v)); }
inline std::string ToString(BuildingState v) { return std::string(EnumName(v)); }

}  // namespace cw
