#pragma once
// The start-up behaviour the engine creates once: process settings, the loading state, the
// manager initialisation, the per-frame manager updates, and the save request when the app is
// paused, loses focus or quits. What it initialises and updates is the registered LaunchPlan.
#include <string>

#include "core/SingletonSceneBehavior.hpp"

namespace cw {

class Launch : public SingletonSceneBehavior<Launch> {
 public:
  /// True once every manager has been initialised; the loading window waits for it.
  bool isInit = false;
  /// True when a game port is missing (GamePorts) or the design tables are missing, empty or
  /// rejected by the table check: play never begins, nothing is written to the save store, a
  /// notice says why (the headless host then exits with status 1).
  bool cannotPlay = false;
  /// Why, when cannotPlay: the plan's tables problem.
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
};

}  // namespace cw
