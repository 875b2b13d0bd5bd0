#pragma once
// What a builder hands a worker: the kind of errand and one reservation of material.
#include <cstdint>

#include "core/EnumNames.hpp"
#include "economy/EnumCurrencyType.hpp"

namespace cw {

enum class WorkerTaskType : std::int32_t {
  None = 0,
  BuildFacility = 1,
  BuildCar = 2,
  WaitBuildComplete = 3,
};

template <>
struct EnumInfo<WorkerTaskType> {
  static constexpr std::array<std::pair<WorkerTaskType, std::string_view>, 4> entries{{
      {WorkerTaskType::None, "None"},
      {WorkerTaskType::BuildFacility, "BuildFacility"},
      {WorkerTaskType::BuildCar, "BuildCar"},
      {WorkerTaskType::WaitBuildComplete, "WaitBuildComplete"},
  }};
};

inline std::string ToString(WorkerTaskType v) { return std::string(EnumName(v)); }

/// One reservation: bring `BuildCount` units of `CurrencyType` to build site `BuildIndex` (a
/// facility's BuildIndex or a car part's id). The empty task has every field zero.
struct BuildTaskData {
  int BuildIndex = 0;
  EnumCurrencyType CurrencyType = EnumCurrencyType::None;
  int BuildCount = 0;
  WorkerTaskType TaskType = WorkerTaskType::None;
  /// The units go to the research units facility instead of the facility itself.
  bool IsUseResearch = false;

  bool IsEmpty() const { return TaskType == WorkerTaskType::None; }
  bool operator==(const BuildTaskData&) const = default;
};

}  // namespace cw
