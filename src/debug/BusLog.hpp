#pragma once
// The bus messages of the last seconds, for the debug panel: every send (handled or not) with its
// game time and payload, kept in a ring of fixed size so watching the bus allocates nothing.
// Only one log watches the bus at a time (core/Send.hpp's observer).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Send.hpp"

namespace cw::panel {

class BusLog {
 public:
  /// Messages kept; older ones are overwritten.
  static constexpr std::size_t kCapacity = 512;
  /// Payload elements kept per message; the rest are counted, not kept.
  static constexpr std::size_t kArgs = 3;

  struct Arg {
    MsgArg::Kind kind = MsgArg::Kind::Int;
    std::int32_t i = 0;  // Int, Bool, Enum
    float f = 0.0f;      // Float
  };
  struct Message {
    double at = 0.0;  // game seconds
    SendType code = SendType::TimeUpdate;
    std::uint8_t argCount = 0;  // the payload's size (more than kArgs when some were dropped)
    std::array<Arg, kArgs> args{};
  };

  BusLog() = default;
  BusLog(const BusLog&) = delete;
  BusLog& operator=(const BusLog&) = delete;
  ~BusLog() { Unwatch(); }

  /// Starts watching the bus of the current world (after a session's Start, which makes a new one).
  void Watch();
  void Unwatch();
  /// Keeps one message, stamped with the current game time.
  void Record(SendType code, Payload payload);

  /// Messages kept, oldest first: index 0 .. size()-1.
  std::size_t size() const { return count_; }
  const Message& at(std::size_t index) const { return ring_[(next_ + kCapacity - count_ + index) % kCapacity]; }
  /// Messages ever recorded (also those overwritten).
  std::uint64_t total() const { return total_; }
  /// One line for people: "12.50 s  FacilityResCountChange  [int 38]".
  static std::string Describe(const Message& m);

 private:
  std::array<Message, kCapacity> ring_{};
  std::size_t next_ = 0;
  std::size_t count_ = 0;
  std::uint64_t total_ = 0;
  bool watching_ = false;
};

}  // namespace cw::panel
