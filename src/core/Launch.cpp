#include "core/Launch.hpp"

#include <clocale>
#include <locale>

#include "core/CoDelegator.hpp"
#include "core/GameStateMgr.hpp"
#include "core/LaunchOrder.hpp"
#include "core/LocalSave.hpp"
#include "core/Send.hpp"
#include "platform/host/DisplaySettings.hpp"
#include "platform/log/Log.hpp"
#include "rewards/OfflineMgr.hpp"

namespace cw {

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
  LoadReferenceTables();
  InitLogic();
}

void Launch::InitLogic() {
  for (const LaunchStep& step : InitOrder()) step.run();
  isInit = true;
}

void Launch::Update() {
  for (const LaunchStep& step : FrameOrder()) step.run();
}

// The app may be killed any time after these notifications: what they save is committed now,
// not at the end of a frame that may never come.
void Launch::OnApplicationPause(bool paused) {
  if (paused) Send::SendMsg(SendType::TrySaveData);
  LocalSave::CommitFrame();
}

void Launch::OnApplicationFocus(bool focused) {
  if (!focused) Send::SendMsg(SendType::TrySaveData);
  OfflineMgr::Instance().OnPause(!focused);
  LocalSave::CommitFrame();
}

void Launch::OnApplicationQuit() {
  Send::SendMsg(SendType::TrySaveData);
  OfflineMgr::Instance().OnPause(true);
  LocalSave::CommitFrame();
}

}  // namespace cw
