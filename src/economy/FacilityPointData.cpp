/*
 * Keeps a resource point's stock in step with the save store and the rest of the game. Refills,
 * rewards and finished production all go through SetResCount, which floors at zero, saves, then
 * announces. The level sets both the nominal maximum and the refill amount, but neither caps the
 * stock.
 */
#include "economy/FacilityPointData.hpp"

#include <algorithm>
#include <limits>

#include "core/LocalSave.hpp"
#include "core/Send.hpp"
#include "platform/log/Log.hpp"
#include "refdata/RefFacilityData.hpp"

namespace cw {

FacilityPointData::FacilityPointData(const RefFacilityData& row) : FacilityData(row) {
  // Must come first: the maximum it computes is the default when no stock is saved.
  RefreshData();
  resKey_ = GetSaveKey(FACILITY_RES_POINT_COUNT);
  int stock = LocalSave::GetInt(resKey_, maxResCount_);
  if (stock < 0) {
    eng::log::Error(resKey_ + ": saved stock " + std::to_string(stock) + " is negative, using 0");
    stock = 0;
  }
  resCount_ = stock;
}

int FacilityPointData::Unit() const { return Type() == FacilityType::MetalPoint ? METAL_UNIT : OTHER_UNIT; }

void FacilityPointData::RefreshData() { maxResCount_ = std::clamp(m_Level, 1, 2) * Unit(); }

void FacilityPointData::SetResCount(int value) {
  resCount_ = std::max(0, value);
  LocalSave::SetInt(resKey_, resCount_);
  Send::SendMsg(SendType::FacilityResCountChange, {MsgArg::Int(resCount_)});
}

int FacilityPointData::RefillCountAt(int level) const {
  const long long unit = Unit();
  // 64-bit so a huge level cannot overflow before the cap below. A metal point at level 4 gets 2 *
  // 24 + 24 * 2 = 96, while maxResCount_ stays 48.
  const long long full = std::clamp(level, 1, 2) * unit + (level > 2 ? unit * (level - 2) : 0);
  return static_cast<int>(std::min<long long>(full, std::numeric_limits<int>::max()));
}

void FacilityPointData::ResetCount() {
  // Stock granted while the truck was out (a resource package, offline earnings) is kept: a
  // refill fills up to the full stock and never takes anything away.
  SetResCount(std::max(RefillCount(), resCount_));
}

void FacilityPointData::AddCount(int count) {
  const long long sum = static_cast<long long>(resCount_) + count;
  SetResCount(static_cast<int>(std::clamp<long long>(sum, 0, std::numeric_limits<int>::max())));
}

// 5 s at level 1, 5 / 1.6 = 3.125 s at level 3.
float FacilityPointData::GetTransportMoveTime() const { return 5.0f / (1.0f + static_cast<float>(m_Level - 1) * 0.3f); }

void FacilityPointData::EndProduction() {
  FacilityData::EndProduction();
  SetResCount(resCount_ - 1);
  // Runs after the stock is lowered and saved, so listeners already see the reduced count.
  ProductionMinusEvent.Invoke();
}

}  // namespace cw
