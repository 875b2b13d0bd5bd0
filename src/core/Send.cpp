/*
 * With CW_BUS_CHECKS, the bus hooks engine object destruction for its own lifetime and logs each
 * handler still bound to the dying object.
 */
#include "core/Send.hpp"

#include <string>

#include "platform/log/Log.hpp"

namespace cw {

namespace {
#ifdef CW_BUS_CHECKS
void ReportIfRegistered(const eng::Object* object) {
  if (!Send::Exists()) return;
  Send::Instance().ForEachHandler([object](SendType code, const BroadcastCallBack& h) {
    if (h.engineObject() == object)
      eng::log::Error("Send: " + std::string(h.typeName()) + " destroyed while registered for " + std::string(SendTypeName(code)));
  });
}
#endif
}  // namespace

Send::Send() {
#ifdef CW_BUS_CHECKS
  eng::Object::destroyObserver = &ReportIfRegistered;
#endif
}

bool Send::ReportsDanglingHandlers() {
#ifdef CW_BUS_CHECKS
  return true;
#else
  return false;
#endif
}

Send::~Send() {
#ifdef CW_BUS_CHECKS
  // Clears the hook only while it is still this one, so an observer installed later stays.
  if (eng::Object::destroyObserver == &ReportIfRegistered) eng::Object::destroyObserver = nullptr;
#endif
}

BroadcastCallBack BroadcastCallBack::Of(void (*fn)(Payload)) {
  // Object and method stay null, so equality rests on the function pointer alone.
  BroadcastCallBack cb;
  cb.fn_ = fn;
  return cb;
}

}  // namespace cw
