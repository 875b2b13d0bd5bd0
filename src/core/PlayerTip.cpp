/*
 * Passes a tip to the port looked up on each call, logging it only when that port is null.
 */
#include "core/PlayerTip.hpp"

#include <string>

#include "core/GamePorts.hpp"
#include "platform/log/Log.hpp"

namespace cw {

void ShowPlayerTip(std::string_view text) {
  if (IPlayerTip* tip = Ports().tip) {
    tip->ShowTip(text);
    return;
  }
  eng::log::Info("tip: " + std::string(text));
}

}  // namespace cw
