/*
 * Looks up requirement records by linear scan, sums their progress, and writes the build state to
 * the save store on every SetState.
 */
#include "economy/IBuildData.hpp"

#include "core/LocalSave.hpp"

namespace cw {

void BuildDataMap::Set(EnumCurrencyType type, std::unique_ptr<BuildData> record) {
  for (auto& [t, r] : entries_)
    if (t == type) {
      // Destroys the old record, so pointers Find returned for it dangle.
      r = std::move(record);
      return;
    }
  entries_.emplace_back(type, std::move(record));
}

BuildData* BuildDataMap::Find(EnumCurrencyType type) const {
  for (const auto& [t, r] : entries_)
    if (t == type) return r.get();
  return nullptr;
}

void IBuildData::SetState(BuildingState value) {
  state_ = value;
  LocalSave::SetInt(stateFullKey_, static_cast<int>(value));
}

// Must run before SetState, which writes under the key cached here. GetSaveKey is virtual, so a
// call from a base constructor would miss the derived override.
void IBuildData::SetStateSaveKey(std::string prefix) {
  stateSaveKey = std::move(prefix);
  stateFullKey_ = GetSaveKey(stateSaveKey);
}

std::string IBuildData::GetProgressDes(EnumCurrencyType type) const {
  const BuildData* record = buildDataDic.Find(type);
  return record ? record->GetProgressDes() : std::string();
}

std::string IBuildData::GetSaveKey(const std::string& /*key*/) const { return {}; }

float IBuildData::SumProgress() const {
  // 64-bit: two counts near the 32-bit limit (a late car level, a large debug delivery) would
  // overflow an int sum.
  long long built = 0;
  long long cost = 0;
  for (const auto& [type, record] : buildDataDic) {
    built += record->BuildCount();
    cost += record->CostCount();
  }
  if (cost == 0) return 0.0f;
  // Weighted by units: 1 of 2 and 0 of 8 give 1 / 10 = 0.1, not the average 0.25.
  return static_cast<float>(built) / static_cast<float>(cost);
}

}  // namespace cw
