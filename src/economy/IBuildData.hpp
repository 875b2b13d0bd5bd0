#pragma once
// The base of everything that is built from delivered material (facilities, car parts): a build
// state and one requirement record per material, in the order tasks are handed out.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "economy/BuildData.hpp"
#include "economy/BuildTaskData.hpp"
#include "economy/BuildingState.hpp"
#include "refdata/EnumCurrencyType.hpp"

namespace cw {

/// Requirement records keyed by material, iterated in insertion order.
class BuildDataMap {
 public:
  using Entry = std::pair<EnumCurrencyType, std::unique_ptr<BuildData>>;
  /// Replaces the record of an already present material in place (its order is kept).
  void Set(EnumCurrencyType type, std::unique_ptr<BuildData> record);
  BuildData* Find(EnumCurrencyType type) const;
  bool Contains(EnumCurrencyType type) const { return Find(type) != nullptr; }
  void Clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
};

class IBuildData {
 public:
  IBuildData() = default;
  virtual ~IBuildData() = default;
  IBuildData(const IBuildData&) = delete;
  IBuildData& operator=(const IBuildData&) = delete;

  BuildingState State() const { return state_; }
  /// Stores the state and writes it as an integer under GetSaveKey(stateSaveKey).
  void SetState(BuildingState value);
  /// The record's "delivered/cost" text, or "" for a material this build does not need.
  std::string GetProgressDes(EnumCurrencyType type) const;

  /// Full save key for `key`; the base has none.
  virtual std::string GetSaveKey(const std::string& key) const;
  /// Delivered share of the whole requirement (0 when nothing is required).
  virtual float GetProgress() const { return 0.0f; }
  /// Progress of a construction timer, 0..1.
  virtual float GetBuildProgress() const { return 0.0f; }
  virtual WorkerTaskType GetTaskType() const { return WorkerTaskType::None; }
  /// A worker delivers `count` units of `type`.
  virtual void AddCurrency(EnumCurrencyType /*type*/, int /*count*/) {}

  const std::string& StateSaveKey() const { return stateSaveKey; }
  const BuildDataMap& BuildDataDic() const { return buildDataDic; }
  const std::vector<EnumCurrencyType>& BuildCurrencyTypeList() const { return buildCurrencyTypeList; }

  /// Σ delivered / Σ cost over every record in 32-bit float; 0 when the total cost is 0.
  float SumProgress() const;

 protected:
  /// Sets the key prefix and caches the full state key (call from the derived constructor).
  void SetStateSaveKey(std::string prefix);
  /// Stores a loaded state without writing it back.
  void LoadState(BuildingState value) { state_ = value; }

  std::string stateSaveKey;
  BuildDataMap buildDataDic;
  std::vector<EnumCurrencyType> buildCurrencyTypeList;

 private:
  BuildingState state_ = BuildingState::Lock;
  std::string stateFullKey_;
};

}  // namespace cw
