#pragma once
// Shared by the reward tests: a wall clock the test moves by hand, and a recorder of the four
// reward messages rendered as "Code(Type,flag)".
#include <string>
#include <utility>
#include <vector>

#include "core/Send.hpp"
#include "platform/time/Time.hpp"
#include "core/ADRewardType.hpp"

namespace cwtest {

/// Installs itself as the wall clock; `now` is seconds since 1970.
struct ManualClock {
  double now;
  explicit ManualClock(double start) : now(start) {
    eng::WallClock::SetSource([this] { return now; });
  }
  ~ManualClock() { eng::WallClock::SetSource({}); }
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;
};

class RewardBus {
 public:
  RewardBus() { Each([](cw::SendType t, const cw::BroadcastCallBack& cb) { cw::Send::RegisterMsg(t, cb); }); }
  ~RewardBus() {
    if (cw::Send::Exists()) Each([](cw::SendType t, const cw::BroadcastCallBack& cb) { cw::Send::UnregisterMsg(t, cb); });
  }
  RewardBus(const RewardBus&) = delete;
  RewardBus& operator=(const RewardBus&) = delete;
  /// Everything recorded so far, then forgets it.
  std::vector<std::string> Take() { return std::exchange(log_, {}); }

 private:
  template <class F>
  void Each(F f) {
    using cw::SendType;
    f(SendType::ADRewardShow, cw::BroadcastCallBack::Of<&RewardBus::On<SendType::ADRewardShow>>(this));
    f(SendType::ADRewardStateChange, cw::BroadcastCallBack::Of<&RewardBus::On<SendType::ADRewardStateChange>>(this));
    f(SendType::AdRewardHide, cw::BroadcastCallBack::Of<&RewardBus::On<SendType::AdRewardHide>>(this));
    f(SendType::AdRewardUse, cw::BroadcastCallBack::Of<&RewardBus::On<SendType::AdRewardUse>>(this));
  }
  template <cw::SendType C>
  void On(cw::Payload p) {
    std::string s(cw::SendTypeName(C));
    s += '(' + std::string(cw::EnumName(p[0].AsEnum<cw::ADRewardType>()));
    if (p.size() > 1) s += p[1].AsBool() ? ",true" : ",false";
    log_.push_back(s + ')');
  }
  std::vector<std::string> log_;
};

}  // namespace cwtest
