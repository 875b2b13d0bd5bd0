/*
 * Names the facility kinds and pairs each value with the text that table cells and reports use for
 * it.
 */
#pragma once
// Which facility a row of the facility table describes; one facility per value.
#include <cstdint>
#include <string>

#include "core/EnumNames.hpp"

namespace cw {

// An empty cell converts to value 0, so a blank FacilityType column reads as MetalPoint.
enum class FacilityType : std::int32_t {
  MetalPoint = 0,
  GlassPoint = 1,
  Researchers = 2,
  ResearchUnits = 3,
  MetalPieceDevice = 4,
  MetalStripDevice = 5,
  MetalCurvedDevice = 6,
  Glass3Device = 7,
  Glass4Device = 8,
  Paint = 9,
};

template <>
struct EnumInfo<FacilityType> {
  // GetEnum matches these names in any letter case, so "paint" gives Paint. The array size must
  // follow the enumeration: a missing entry would leave a trailing pair with value 0 and an empty
  // name.
  static constexpr std::array<std::pair<FacilityType, std::string_view>, 10> entries{{
      {FacilityType::MetalPoint, "MetalPoint"},
      {FacilityType::GlassPoint, "GlassPoint"},
      {FacilityType::Researchers, "Researchers"},
      {FacilityType::ResearchUnits, "ResearchUnits"},
      {FacilityType::MetalPieceDevice, "MetalPieceDevice"},
      {FacilityType::MetalStripDevice, "MetalStripDevice"},
      {FacilityType::MetalCurvedDevice, "MetalCurvedDevice"},
      {FacilityType::Glass3Device, "Glass3Device"},
      {FacilityType::Glass4Device, "Glass4Device"},
      {FacilityType::Paint, "Paint"},
  }};
};

inline std::string ToString(FacilityType v) { return std::string(EnumName(v)); }

}  // namespace cw
