#pragma once
// The kinds of ad reward and the state of a reward's timer. The enumerator names are the
// placement names given to the advertisement service, so they are spelt once, here.
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "core/EnumNames.hpp"

namespace cw {

enum class ADRewardType : std::int32_t {
  Manager = 0,          // every worker walks twice as fast while it runs
  CarWorker = 1,        // an extra worker takes tasks while it runs
  Resources = 2,        // both resource points get twice their capacity
  CompleteBuild = 3,    // the facility being built completes at once
  CompleteAirPart = 4,  // the car part being built completes at once
  Schedule = 5,         // the opener's build joins the queue
  Offline = 6,          // offline earnings, doubled
  AirpartResources = 7, // a placement of the design with no timer, panel or effect: never offered
};

enum class ADRewardState : std::int32_t {
  Ready = 0,  // counting towards the next offer
  Show = 1,   // offered
  InUse = 2,  // granted and running
};

template <>
struct EnumInfo<ADRewardType> {
  // The one list of reward kinds: the script reader and the simulation's tally read it too.
  static constexpr std::array<std::pair<ADRewardType, std::string_view>, 8> entries{{
      {ADRewardType::Manager, "Manager"},
      {ADRewardType::CarWorker, "CarWorker"},
      {ADRewardType::Resources, "Resources"},
      {ADRewardType::CompleteBuild, "CompleteBuild"},
      {ADRewardType::CompleteAirPart, "CompleteAirPart"},
      {ADRewardType::Schedule, "Schedule"},
      {ADRewardType::Offline, "Offline"},
      {ADRewardType::AirpartResources, "AirpartResources"},
  }};
};

template <>
struct EnumInfo<ADRewardState> {
  static constexpr std::array<std::pair<ADRewardState, std::string_view>, 3> entries{{
      {ADRewardState::Ready, "Ready"},
      {ADRewardState::Show, "Show"},
      {ADRewardState::InUse, "InUse"},
  }};
};

}  // namespace cw
