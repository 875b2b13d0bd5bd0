#pragma once
// The start-up behaviour the engine creates once: process settings, the loading state, the
// manager initialisation, the per-frame manager updates, and the save request when the app is
// paused, loses focus or quits. What it initialises and updates is the registered LaunchPlan
// (game/LaunchPlan.hpp), checked complete, with every game port, before anything runs.
#include <string>
#include <string_view>

#include "core/SingletonSceneBehavior.hpp"

namespace cw {

class Launch : public SingletonSceneBehavior<Launch> {
 public:
  /// True when a game port (GamePorts) or a start-up step (LaunchPlan) is missing, or the design
  /// tables are missing, empty or rejected by the table check: play never begins, nothing is
  /// written to the save store, a notice says why (the headless host then exits with status 1).
  bool cannotPlay = false;
  /// Why, when cannotPlay: "game port tip missing", "start-up step ParkViewMgr.Init missing", or
  /// the plan's tables problem.
  std::string cannotPlayReason;

  /// Creation: logs " Launch Awake Begin......" and " VeskFrameWork Version:0.1.9", fixes number
  /// formatting to the classic locale (decimal point), asks the host for a screen that never
  /// sleeps, no vertical sync and no frame cap, attaches the delayed-routine runner and keeps the
  /// node across scene changes. Launch exists exactly once, so there is no duplicate check.
  void Awake() override;
  /// First frame: the loading state, the tables, then every manager in the fixed order.
  void Start() override;
  /// The per-frame manager updates, in the fixed order.
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override;

 private:
  void InitClient();
  void InitLogic();
  /// Play never begins: logs "Launch: <reason>; the game cannot start" and posts the notice
  /// `key` with its one argument.
  void Refuse(std::string reason, std::string_view key, std::string_view arg, const std::string& value);
};

}  // namespace cw
