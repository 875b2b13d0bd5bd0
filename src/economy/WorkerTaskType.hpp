/*
 * Defines the worker errand values and the name table that ToString reads through EnumName.
 */
#pragma once
// The kind of errand a worker is sent on.
#include <cstdint>
#include <string>

#include "core/EnumNames.hpp"

namespace cw {

enum class WorkerTaskType : std::int32_t {
  None = 0,
  BuildFacility = 1,
  BuildCar = 2,
  WaitBuildComplete = 3,
};

template <>
struct EnumInfo<WorkerTaskType> {
  // One row per enumerator: a new value needs its row and a larger array size, since an unfilled
  // slot would become None with an empty name.
  static constexpr std::array<std::pair<WorkerTaskType, std::string_view>, 4> entries{{
      {WorkerTaskType::None, "None"},
      {WorkerTaskType::BuildFacility, "BuildFacility"},
      {WorkerTaskType::BuildCar, "BuildCar"},
      {WorkerTaskType::WaitBuildComplete, "WaitBuildComplete"},
  }};
};

inline std::string ToString(WorkerTaskType v) { return std::string(EnumName(v)); }

}  // namespace cw
