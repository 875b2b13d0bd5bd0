#include "core/Launch.hpp"

#include "platform/prefab/Prefab.hpp"

#include <clocale>
#include <locale>

#include "core/CoDelegator.hpp"
#include "core/GamePorts.hpp"
#include "core/GameStateMgr.hpp"
#include "core/LaunchPlan.hpp"
#include "core/LocalSave.hpp"
#include "core/Notices.hpp"
#include "core/Send.hpp"
#include "platform/host/DisplaySettings.hpp"
#include "platform/log/Log.hpp"

namespace cw {
namespace {
LaunchPlan& Plan() {
  static LaunchPlan plan;
  return plan;
}
}  // namespace

void SetLaunchPlan(const LaunchPlan& plan) { Plan() = plan; }
const LaunchPlan& CurrentLaunchPlan() { return Plan(); }

void Launch::Awake() {
  eng::log::Info(" Launch Awake Begin......");
  eng::log::Info(" VeskFrameWork Version:0.1.9");
  // Numbers format and parse with a decimal point everywhere, whatever the user's locale.
  std::setlocale(LC_ALL, "C");
  std::locale::global(std::locale::classic());
  eng::DisplaySettings::sleepTimeout = eng::DisplaySettings::kNeverSleep;
  eng::DisplaySettings::vSyncCount = 0;
  // The runner may already exist on its own node (a routine started before start-up); a second
  // one here would only remove itself again.
  if (!GetNode().GetComponent<CoDelegator>() && !CoDelegator::HasInstance()) GetNode().AddComponent<CoDelegator>();
  GetNode().MarkDontDestroyOnLoad();
  eng::DisplaySettings::targetFrameRate = 0;
  // Scene templates name the engine's components (meshes, animators, effects, interface).
  eng::RegisterBuiltinComponents();
}

void Launch::Start() { InitClient(); }

void Launch::InitClient() {
  if (const std::string missing = MissingPorts(); !missing.empty()) {
    // A missing port would leave a button or a window that silently does nothing.
    cannotPlay = true;
    eng::log::Error("Launch: game port " + missing + " missing; the game cannot start");
    notices::PostKey("notice.port_missing", {{"port", missing}});
    return;
  }
  GameStateMgr::Instance().SwitchState(GameState::Loading);
  if (Plan().loadTables) Plan().loadTables();
  if (Plan().tablesProblem) {
    if (const std::string problem = Plan().tablesProblem(); !problem.empty()) {
      // Managers built on no rows would overwrite the player's saved queues with empty ones.
      cannotPlay = true;
      cannotPlayReason = problem;
      eng::log::Error("Launch: " + problem + "; the game cannot start");
      notices::PostKey("notice.tables_broken", {{"problem", problem}});
      return;
    }
  }
  InitLogic();
}

void Launch::InitLogic() {
  if (Plan().init.empty()) eng::log::Error("Launch: no start-up plan registered; no manager is initialised");
  for (const LaunchStep& step : Plan().init) step.run();
  isInit = true;
}

void Launch::Update() {
  if (cannotPlay) return;
  for (const LaunchStep& step : Plan().frame) step.run();
}

// The app may be killed any time after these notifications: what they save is committed now,
// not at the end of a frame that may never come.
void Launch::OnApplicationPause(bool paused) {
  if (cannotPlay) return;
  if (paused) Send::SendMsg(SendType::TrySaveData);
  LocalSave::CommitFrame();
}

void Launch::OnApplicationFocus(bool focused) {
  if (cannotPlay) return;
  if (!focused) Send::SendMsg(SendType::TrySaveData);
  if (Plan().offlinePause) Plan().offlinePause(!focused);
  LocalSave::CommitFrame();
}

void Launch::OnApplicationQuit() {
  if (cannotPlay) return;
  Send::SendMsg(SendType::TrySaveData);
  if (Plan().offlinePause) Plan().offlinePause(true);
  LocalSave::CommitFrame();
}

}  // namespace cw
