/*
 * Wires the debug tools together in member order, so the panel receives references to members
 * already built, then starts the log.
 */
#include "debug/DebugTools.hpp"

#include "game/GameSession.hpp"
#include "platform/log/Log.hpp"

namespace cw::panel {

DebugTools::DebugTools(GameSession& session, eng::FrameSink& game, ActionLineSink sink)
    : time_(game),
      actions_(std::move(sink)),
      panel_(session, time_, bus_, actions_) {
  bus_.Watch();
  eng::log::Info("debug panel: on (F1 shows or hides it)");
}

}  // namespace cw::panel
