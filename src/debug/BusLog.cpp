/*
 * Copies each bus send into a fixed-size slot and prints a slot as text on request. Watch gives
 * the bus a plain function and this object's address, through which a send reaches Record;
 * Describe reads a single message and leaves the ring alone.
 */
#include "debug/BusLog.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/time/Time.hpp"

namespace cw::panel {

void BusLog::Watch() {
  Send::Instance().SetObserver([](void* self, SendType code, Payload payload) { static_cast<BusLog*>(self)->Record(code, payload); },
                               this);
  watching_ = true;
}

void BusLog::Unwatch() {
  // A log that is not watching must leave the bus alone, or it would clear another log's observer.
  if (!watching_) return;
  watching_ = false;
  if (Send::Exists()) Send::Instance().SetObserver(nullptr, nullptr);
}

void BusLog::Record(SendType code, Payload payload) {
  Message& m = ring_[next_];
  m.at = eng::Time::time;
  m.code = code;
  // Capped to fit one byte: a payload of 300 is stored as 255.
  m.argCount = static_cast<std::uint8_t>(std::min<std::size_t>(payload.size(), 255));
  // Slots past the payload keep an older message's values; argCount tells Describe where to stop.
  for (std::size_t i = 0; i < kArgs && i < payload.size(); ++i) {
    const MsgArg& a = payload[i];
    Arg& out = m.args[i];
    out.kind = a.kind();
    out.i = 0;
    out.f = 0.0f;
    switch (a.kind()) {
      case MsgArg::Kind::Float: out.f = a.AsFloat(); break;
      case MsgArg::Kind::Ref: break;
      // An enumeration's type is not known here: its number is what a reader can use.
      default: out.i = a.RawInt(); break;
    }
  }
  // After slot 511 the next is 0.
  next_ = (next_ + 1) % kCapacity;
  count_ = std::min(count_ + 1, kCapacity);
  ++total_;
}

std::string BusLog::Describe(const Message& m) {
  char head[96];
  std::snprintf(head, sizeof head, "%8.2f s  ", m.at);
  std::string text = head;
  text += SendTypeName(m.code);
  if (m.argCount == 0) return text;
  text += "  [";
  for (std::size_t i = 0; i < std::min<std::size_t>(m.argCount, kArgs); ++i) {
    if (i) text += ", ";
    const Arg& a = m.args[i];
    switch (a.kind) {
      case MsgArg::Kind::Int: text += std::to_string(a.i); break;
      case MsgArg::Kind::Bool: text += a.i ? "true" : "false"; break;
      case MsgArg::Kind::Float: text += std::to_string(a.f); break;
      case MsgArg::Kind::Enum: text += "#" + std::to_string(a.i); break;
      case MsgArg::Kind::Ref: text += "ref"; break;
    }
  }
  if (m.argCount > kArgs) text += ", ...";
  return text + "]";
}

}  // namespace cw::panel
