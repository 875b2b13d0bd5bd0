#include "game/World.hpp"

#include "core/LocalSave.hpp"
#include "core/Notices.hpp"
#include "core/Singleton.hpp"
#include "game/LayerHooks.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/time/Time.hpp"
#include "services/SDKBundle.hpp"

namespace cw {

void ResetWorld() {
  ResetSingletonsForTests();
  eng::Scene::ResetForTests();
  eng::PointerRouter::ResetForTests();
  eng::Time::Reset();
  eng::Random::Seed(0xC0FFEEull);
  eng::WallClock::SetSource({});
  LocalSave::OpenInMemory();
  notices::Clear();
  notices::SetBoard(nullptr);
  SDKBundle::ResetForTests();
  RegisterLayerHooks();
}

}  // namespace cw
