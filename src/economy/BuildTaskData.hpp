#pragma once
// What a builder hands a worker: one reservation of material for one build site.
#include "economy/WorkerTaskType.hpp"
#include "refdata/EnumCurrencyType.hpp"

namespace cw {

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
