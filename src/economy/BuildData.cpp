/*
 * Keeps the delivered, promised and left counts of one material in step as workers take and bring
 * it. Only the delivered count is saved; promises start at 0 with each new object. Construction
 * loads the count while the cost is still 0, so SetCost has to follow, and ClampLoadedCount after
 * that. SetBuildCount saves and announces but leaves the left count alone, so the methods that
 * change the delivered count later update the left count themselves.
 */
#include "economy/BuildData.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/LocalSave.hpp"
#include "core/Send.hpp"
#include "platform/log/Log.hpp"

namespace cw {

namespace {
// The prefix goes in front of the whole key, as in "Car_BuildData_...". Changing this form would
// leave counts saved under the old keys unread.
std::string MakeKey(std::string_view prefix, const std::string& saveKey, EnumCurrencyType type) {
  std::string key(prefix);
  key += "BuildData_";
  key += saveKey;
  key += '_';
  key += EnumName(type);
  return key;
}
}  // namespace

BuildData::BuildData(int buildID, std::string saveKey, cw::SendType sendType, EnumCurrencyType currencyType, int baseCount,
                     int addCount)
    : BuildData("", buildID, std::move(saveKey), sendType, currencyType, baseCount, addCount) {}

BuildData::BuildData(std::string_view keyPrefix, int buildID, std::string saveKey, cw::SendType sendType,
                     EnumCurrencyType currencyType, int baseCount, int addCount)
    : currencyType_(currencyType),
      saveKey_(std::move(saveKey)),
      baseCount_(baseCount),
      addCount_(addCount),
      buildID_(buildID),
      sendType_(sendType) {
  // Uses the member saveKey_, since the parameter of similar name has been moved from.
  fullKey_ = MakeKey(keyPrefix, saveKey_, currencyType_);
  LoadSaved();
}

void BuildData::LoadSaved() {
  int saved = LocalSave::GetInt(fullKey_, 0);
  if (saved < 0) {
    eng::log::Error(fullKey_ + ": saved delivered count " + std::to_string(saved) + " is negative, using 0");
    saved = 0;
  }
  SetBuildCount(saved);
}

void BuildData::SetBuildCount(int value) {
  buildCount_ = value;
  LocalSave::SetInt(fullKey_, value);
  Send::SendMsg(sendType_, {MsgArg::Int(buildID_), MsgArg::Enum(currencyType_), MsgArg::Int(value)});
}

void BuildData::SetCostCount(int cost) {
  costCount_ = cost;
  RecomputeLeft();
}

// With cost 10, 4 delivered and 3 promised, 3 are left to hand out. More promised than needed
// gives 0, not a negative count.
void BuildData::RecomputeLeft() {
  // 64-bit so a corrupt table value cannot overflow the difference.
  const long long left = static_cast<long long>(costCount_) - buildCount_ - taskCount_;
  taskLeftCount_ = static_cast<int>(std::clamp<long long>(left, 0, std::numeric_limits<int>::max()));
}

// With base 10, 5 added per level and level 2, the cost is 20.
void BuildData::SetCost(int level) {
  // Wrapping 32-bit arithmetic, as the table's integers are defined.
  const unsigned cost = static_cast<unsigned>(baseCount_) + static_cast<unsigned>(level) * static_cast<unsigned>(addCount_);
  SetCostCount(static_cast<int>(cost));
}

void BuildData::AddTaskCount(int count) {
  taskCount_ += count;
  RecomputeLeft();
}

// Promises stop at 0 because a delivery may exceed what was promised. With cost 10, 8 delivered
// and 5 arriving, 13 is announced, then 10 is stored and announced, and nothing is left.
void BuildData::ApplyDelivery(int count) {
  taskCount_ = std::max(0, taskCount_ - count);
  const long long sum = static_cast<long long>(buildCount_) + count;
  const int delivered = static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  if (delivered > costCount_) {
    // Announced as delivered, then as clamped; only the clamped count is ever stored.
    buildCount_ = delivered;
    Send::SendMsg(sendType_, {MsgArg::Int(buildID_), MsgArg::Enum(currencyType_), MsgArg::Int(delivered)});
    SetBuildCount(costCount_);
  } else {
    SetBuildCount(delivered);
  }
  RecomputeLeft();
}

void BuildData::BuildComplete() {
  taskCount_ = 0;
  SetBuildCount(costCount_);
  taskLeftCount_ = 0;
}

// Drops the promises as well, so the whole cost is left to hand out again.
void BuildData::ClearBuildCount() {
  taskCount_ = 0;
  SetBuildCount(0);
  taskLeftCount_ = std::max(0, costCount_);
}

// Unlike ClearBuildCount, this keeps the promises: with cost 10 and 4 units on their way, 6 are
// left rather than 10.
void BuildData::Reset() {
  SetBuildCount(0);
  taskLeftCount_ = std::max(0, costCount_ - taskCount_);
}

// Before SetCost the cost is 0, so a call then would overwrite a positive saved count with 0.
void BuildData::ClampLoadedCount() {
  if (buildCount_ <= costCount_) return;
  eng::log::Error(fullKey_ + ": saved delivered count " + std::to_string(buildCount_) + " is above the cost " +
                  std::to_string(costCount_) + ", using the cost");
  SetBuildCount(costCount_);
  RecomputeLeft();
}

float BuildData::GetProgress() const {
  if (costCount_ == 0) return 0.0f;
  return static_cast<float>(buildCount_) / static_cast<float>(costCount_);
}

std::string BuildData::GetProgressDes() const { return std::to_string(buildCount_) + "/" + std::to_string(costCount_); }

CarBuildData::CarBuildData(int buildID, std::string saveKey, cw::SendType sendType, EnumCurrencyType currencyType, int baseCount,
                           int addCount)
    : BuildData("Car_", buildID, std::move(saveKey), sendType, currencyType, baseCount, addCount) {}

// Each level above the first adds half the base: base 5 at level 2 gives 7.5, cut to 7, and at
// level 3 gives 10.
int CarBuildData::CostFor(int level, int baseCount) {
  const float x = (1.0f + static_cast<float>(level - 1) * 0.5f) * static_cast<float>(baseCount);
  // Truncation toward zero; out-of-range values saturate instead of being undefined.
  if (!(x < 2147483648.0f)) return std::numeric_limits<int>::max();
  if (!(x > -2147483648.0f)) return std::numeric_limits<int>::min();
  return static_cast<int>(x);
}

void CarBuildData::SetCost(int level) { SetCostCount(CostFor(level, BaseCount())); }

}  // namespace cw
