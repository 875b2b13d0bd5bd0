#pragma once
// A worker's state and animation. The animation names are also the animator triggers of the
// character templates.
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "core/EnumNames.hpp"

namespace cw {

enum class WorkerState : std::int32_t {
  None = 0,
  Idle = 1,
  Walk = 2,
  WaitCreate = 3,
  WaitProduction = 4,
  WaitBuilding = 5,
  Building = 6,
  Submit = 7,
};

/// Animation; each name is also an animator trigger of the character.
enum class WorkerAnimState : std::int32_t { Idle = 0, Run = 1, Hire = 2, Talk = 3, Work = 4 };

template <>
struct EnumInfo<WorkerState> {
  static constexpr std::array<std::pair<WorkerState, std::string_view>, 8> entries{{
      {WorkerState::None, "None"},
      {WorkerState::Idle, "Idle"},
      {WorkerState::Walk, "Walk"},
      {WorkerState::WaitCreate, "WaitCreate"},
      {WorkerState::WaitProduction, "WaitProduction"},
      {WorkerState::WaitBuilding, "WaitBuilding"},
      {WorkerState::Building, "Building"},
      {WorkerState::Submit, "Submit"},
  }};
};

template <>
struct EnumInfo<WorkerAnimState> {
  static constexpr std::array<std::pair<WorkerAnimState, std::string_view>, 5> entries{{
      {WorkerAnimState::Idle, "Idle"},
      {WorkerAnimState::Run, "Run"},
      {WorkerAnimState::Hire, "Hire"},
      {WorkerAnimState::Talk, "Talk"},
      {WorkerAnimState::Work, "Work"},
  }};
};

}  // namespace cw
