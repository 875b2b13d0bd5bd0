#include "platform/camera/Camera.hpp"
#include "platform/prefab/Prefab.hpp"

namespace eng {

// Each engine service registers its prefab component types here, so one call at start-up makes
// the whole format available (static registration would be dropped by the static-library link).
void RegisterBuiltinComponents() {
  static bool done = false;
  if (done) return;
  done = true;
  ComponentRegistry::Register<Camera>("Camera");
}

}  // namespace eng
