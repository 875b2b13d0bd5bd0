#pragma once
// Why a build (a facility's first build or upgrade, or a car part) did not start. Facilities and
// car parts share the list, so the player's operations explain a refusal the same way for both.
#include <array>
#include <cstdint>
#include <ostream>
#include <string_view>
#include <utility>

#include "core/EnumNames.hpp"

namespace cw {

enum class BuildRefusal : std::int32_t {
  None = 0,         // it may start (or it started)
  UnderWay,         // already being built: collecting material, or a facility's timer running
  Finished,         // a car part already built for the current car
  MaxLevel,         // a facility at its top level
  NeedsResearch,    // a facility's upgrade waits for the research units' first level
  OthersBehind,     // the level-spread rule: the lowest facility must catch up first
  NeedsPrevious,    // the facility before it in the table is unbuilt, or the part before it unfinished
  NeedsFacilities,  // a car part: a facility that makes one of its materials is unbuilt
  OtherCollecting,  // another facility still has material to hand out to workers
};

template <>
struct EnumInfo<BuildRefusal> {
  static constexpr std::array<std::pair<BuildRefusal, std::string_view>, 9> entries{{
      {BuildRefusal::None, "None"},
      {BuildRefusal::UnderWay, "UnderWay"},
      {BuildRefusal::Finished, "Finished"},
      {BuildRefusal::MaxLevel, "MaxLevel"},
      {BuildRefusal::NeedsResearch, "NeedsResearch"},
      {BuildRefusal::OthersBehind, "OthersBehind"},
      {BuildRefusal::NeedsPrevious, "NeedsPrevious"},
      {BuildRefusal::NeedsFacilities, "NeedsFacilities"},
      {BuildRefusal::OtherCollecting, "OtherCollecting"},
  }};
};

inline std::ostream& operator<<(std::ostream& out, BuildRefusal r) { return out << EnumName(r); }

/// What a record's StartBuild answers: started, or refused and why. Tests read it as a bool.
struct BuildStart {
  BuildRefusal refusal = BuildRefusal::None;
  bool started() const { return refusal == BuildRefusal::None; }
  explicit operator bool() const { return started(); }
};

}  // namespace cw
