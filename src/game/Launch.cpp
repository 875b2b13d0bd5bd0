#include "game/Launch.hpp"

#include <clocale>
#include <locale>
#include <string>
#include <string_view>
#include <utility>

#include "core/CoDelegator.hpp"
#include "core/GamePorts.hpp"
#include "core/GameStateMgr.hpp"
#include "core/LocalSave.hpp"
#include "core/Notices.hpp"
#include "core/Send.hpp"
#include "game/LaunchPlan.hpp"
#include "platform/host/DisplaySettings.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefab/Prefab.hpp"

namespace cw {
namespace {
LaunchPlan& Plan() {
  static LaunchPlan plan;
  return plan;
}
}  // namespace

void SetLaunchPlan(const LaunchPlan& plan) { Plan() = plan; }

std::string MissingSteps(const LaunchPlan& plan) {
  std::string missing;
  const auto note = [&missing](std::string_view name, bool registered) {
    if (!registered) missing.append(missing.empty() ? "" : ", ").append(name);
  };
  note("RefDataMgr.InitBasic", plan.loadTables != nullptr);
  note("TablesCheck", plan.tablesProblem != nullptr);
  ForEachInitStep(plan, [&note](std::string_view name, LaunchPlan::Work run) { note(name, run != nullptr); });
  ForEachFrameStep(plan, [&note](std::string_view name, LaunchPlan::Work run) { note(name, run != nullptr); });
  note("OfflineMgr.OnPause", plan.offlinePause != nullptr);
  return missing;
}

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

void Launch::Refuse(std::string reason, std::string_view key, std::string_view arg, const std::string& value) {
  cannotPlay = true;
  cannotPlayReason = std::move(reason);
  eng::log::Error("Launch: " + cannotPlayReason + "; the game cannot start");
  notices::PostKey(key, {{arg, value}});
}

void Launch::InitClient() {
  // A missing port would leave a button or a window that silently does nothing; a missing step a
  // manager that never started. Either is found here, before anything is played or saved.
  if (const std::string missing = MissingPorts(); !missing.empty()) {
    Refuse("game port " + missing + " missing", "notice.port_missing", "port", missing);
    return;
  }
  if (const std::string missing = MissingSteps(Plan()); !missing.empty()) {
    Refuse("start-up step " + missing + " missing", "notice.step_missing", "step", missing);
    return;
  }
  GameStateMgr::Instance().SwitchState(GameState::Loading);
  Plan().loadTables();
  if (const std::string problem = Plan().tablesProblem(); !problem.empty()) {
    // Managers built on no rows would overwrite the player's saved queues with empty ones.
    Refuse(problem, "notice.tables_broken", "problem", problem);
    return;
  }
  InitLogic();
}

void Launch::InitLogic() {
  ForEachInitStep(Plan(), [](std::string_view, LaunchPlan::Work run) { run(); });
  GameStateMgr::Instance().startUpDone = true;
}

void Launch::Update() {
  if (cannotPlay) return;
  ForEachFrameStep(Plan(), [](std::string_view, LaunchPlan::Work run) { run(); });
}

// The app may be killed any time after these notifications: what they save is committed now,
// not at the end of a frame that may never come.
void Launch::OnApplicationPause(bool paused) {
  if (cannotPlay) return;
  if (paused) Send::SendMsg(SendType::TrySaveData);
  if (paused) LocalSave::CommitAndCheckpoint();
  else LocalSave::CommitFrame();
}

void Launch::OnApplicationFocus(bool focused) {
  if (cannotPlay) return;
  if (!focused) Send::SendMsg(SendType::TrySaveData);
  if (Plan().offlinePause) Plan().offlinePause(!focused);
  if (!focused) LocalSave::CommitAndCheckpoint();
  else LocalSave::CommitFrame();
}

void Launch::OnApplicationQuit() {
  if (cannotPlay) return;
  Send::SendMsg(SendType::TrySaveData);
  if (Plan().offlinePause) Plan().offlinePause(true);
  LocalSave::CommitAndCheckpoint();
}

}  // namespace cw
