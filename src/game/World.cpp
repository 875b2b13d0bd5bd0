#include "game/World.hpp"

#include "core/LocalSave.hpp"
#include "core/Notices.hpp"
#include "core/GamePorts.hpp"
#include "core/Singleton.hpp"
#include "game/LaunchOrder.hpp"
#include "game/Ports.hpp"
#include "platform/host/EngineReset.hpp"
#include "platform/prefab/Prefab.hpp"
#include "refdata/RefDataMgr.hpp"
#include "services/SDKBundle.hpp"

namespace cw {

void ResetWorld() {
  // Managers first: their records point into the table maps and the scene, which go next.
  ResetSingletons();
  RefDataMgr::ClearTables();
  eng::ResetEngine();
  LocalSave::OpenInMemory();
  notices::Clear();
  notices::SetBoard(nullptr);
  SDKBundle::Reset();
  eng::RegisterBuiltinComponents();  // every template is made of the engine's parts
  SetGamePorts({});
  InstallGamePorts();
  SetLaunchPlan(StartUpPlan());
}

}  // namespace cw
