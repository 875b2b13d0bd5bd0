#pragma once
// The debug panel's ImGui window: time controls, the frame-time graph, a button for each debug
// command, the builds under way with quick deliveries, the resource points, the workers, the bus
// messages of the last seconds and the save keys. It only lays out what PanelViews, BusLog and
// TimeControl hold and calls PanelActions for every button, so the game can be checked without
// drawing anything.
#include <string>
#include <vector>

#include "debug/PanelActions.hpp"
#include "debug/PanelViews.hpp"

namespace cw {
class GameSession;
}

namespace cw::panel {

class BusLog;
class TimeControl;

class DebugPanel {
 public:
  /// Each must outlive the panel.
  DebugPanel(const GameSession& session, TimeControl& time, const BusLog& bus, PanelActions& actions);
  /// One frame of the panel (call between ImGui::NewFrame and ImGui::Render).
  void Build();

  /// Seconds of bus messages listed (1 .. 60).
  float busSeconds() const { return busSeconds_; }

 private:
  void TimeSection();
  void FrameSection();
  void CommandSection();
  void BuildSection();
  void PointSection();
  void WorkerSection();
  void BusSection();
  void SaveKeySection();
  void Run(Command command, const CommandArgs& args);

  const GameSession& session_;
  TimeControl& time_;
  const BusLog& bus_;
  PanelActions& actions_;
  CommandArgs args_;
  std::vector<SaveKeyRow> keys_;
  double keysReadAt_ = -1.0;  // real seconds (ImGui's clock)
  char keyFilter_[64] = {};
  float busSeconds_ = 10.0f;
};

}  // namespace cw::panel
