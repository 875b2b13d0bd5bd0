#pragma once
// The debug tools of one game session (`carworks --debug`): the time controls between the host
// and the game, the bus log, the panel's actions and the panel's ImGui window. The host's own
// ImGui glue (ImGuiOverlay in the desktop window) draws the panel over the game. Without --debug
// none of this exists: the host drives the session directly and the bus has no observer.
//
//   session.Start();
//   DebugTools tools(session, session, sink);  // after Start: it watches the new world's bus
//   ImGuiOverlay overlay([&] { tools.panel().Build(); });
//   host.SetFrameSink(tools.frames());
//   host.SetOverlay(&overlay);             // unset it before the overlay goes away
#include "debug/BusLog.hpp"
#include "debug/DebugPanel.hpp"
#include "debug/PanelActions.hpp"
#include "debug/TimeControl.hpp"

namespace cw::panel {

class DebugTools {
 public:
  /// `session` must be started and outlive the tools; `game` is where the time controls send the
  /// frames they let through (the session, or a recorder in front of it) and must outlive them
  /// too; `sink` receives every panel action as the script action that repeats it (the recording
  /// is told by PanelActions itself), or is empty.
  DebugTools(GameSession& session, eng::FrameSink& game, ActionLineSink sink);
  DebugTools(const DebugTools&) = delete;
  DebugTools& operator=(const DebugTools&) = delete;

  eng::FrameSink& frames() { return time_; }
  DebugPanel& panel() { return panel_; }
  PanelActions& actions() { return actions_; }
  TimeControl& time() { return time_; }
  const BusLog& bus() const { return bus_; }

 private:
  TimeControl time_;
  BusLog bus_;
  PanelActions actions_;
  DebugPanel panel_;
};

}  // namespace cw::panel
