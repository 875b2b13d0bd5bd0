#pragma once
// The build state of anything that is built (facilities and car parts), saved as its integer value.
#include <cstdint>
#include <string>

#include "core/EnumNames.hpp"

namespace cw {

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

inline std::string ToString(BuildingState v) { return std::string(EnumName(v)); }

}  // namespace cw
