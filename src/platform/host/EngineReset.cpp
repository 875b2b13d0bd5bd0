/*
 * Puts the engine's process-wide state back to its starting values by calling each service's own
 * reset in turn, scene first.
 */
#include "platform/host/EngineReset.hpp"

#include "platform/audio/Audio.hpp"
#include "platform/gfx/SpriteAtlas.hpp"
#include "platform/haptics/Haptics.hpp"
#include "platform/host/DisplaySettings.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/time/Time.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Graphic.hpp"

namespace eng {

void ResetEngine() {
  Scene::Reset();
  PointerRouter::Reset();
  // Runs after the scene reset because unloading leaves handed-out sprites dangling, so scene
  // objects holding one must be gone.
  SpriteLibrary::UnloadAll();
  Time::Reset();
  Random::Seed(kDefaultRandomSeed);
  WallClock::SetSource({});
  DisplaySettings::Reset();
  Canvas::SetOverlayMagnification(1.0f);
  Text::SetGlobalScale(1.0f);
  Audio::Reset();
  Haptics::Reset();
}

}  // namespace eng
