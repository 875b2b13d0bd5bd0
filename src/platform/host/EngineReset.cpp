#include "platform/host/EngineReset.hpp"

#include "platform/audio/Audio.hpp"
#include "platform/gfx/SpriteAtlas.hpp"
#include "platform/haptics/Haptics.hpp"
#include "platform/host/DisplaySettings.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/time/Time.hpp"

namespace eng {

void ResetEngine() {
  Scene::Reset();
  PointerRouter::Reset();
  SpriteLibrary::UnloadAll();
  Time::Reset();
  Random::Seed(kDefaultRandomSeed);
  WallClock::SetSource({});
  DisplaySettings::Reset();
  Audio::Reset();
  Haptics::Reset();
}

}  // namespace eng
