/*
 * Forwards a boost request to the registered opener within the same call.
 */
#include "views/common/BuildBoost.hpp"

#include "platform/log/Log.hpp"

namespace cw {

void BuildBoost::Open(std::string_view reward) {
  if (opener_) opener_->OpenBoost(reward);
  else eng::log::Error("BuildUI boost: no ads window");
}

}  // namespace cw
