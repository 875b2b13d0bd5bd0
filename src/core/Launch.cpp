#include "core/Launch.hpp"

#include <clocale>
#include <locale>

#include "core/CoDelegator.hpp"
#include "core/GameStateMgr.hpp"
#include "core/LaunchPlan.hpp"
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
}

void Launch::Start() { InitClient(); }

void Launch::InitClient() {
  GameStateMgr::Instance().SwitchState(GameState::Loading);
  if (Plan().loadTables) Plan().loadTables();
  InitLogic();
}

void Launch::InitLogic() {
  if (Plan().init.empty()) eng::log::Error("Launch: no start-up plan registered; no manager is initialised");
  for (const LaunchStep& step : Plan().init) step.run();
  isInit = true;
}

void Launch::Update() {
  for (const LaunchStep& step : Plan().frame) step.run();
}

void Launch::OnApplicationPause(bool paused) {
  if (paused) Send::SendMsg(SendType::TrySaveData);
}

void Launch::OnApplicationFocus(bool focused) {
  if (!focused) Send::SendMsg(SendType::TrySaveData);
  if (Plan().offlinePause) Plan().offlinePause(!focused);
}

void Launch::OnApplicationQuit() {
  Send::SendMsg(SendType::TrySaveData);
  if (Plan().offlinePause) Plan().offlinePause(true);
}

}  // namespace cw
