#include "platform/anim/Animator.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/fx/ParticleSystem.hpp"
#include "platform/nav/NavAgent.hpp"
#include "platform/nav/Navigation.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/prefab/Prefab.hpp"

namespace eng {

// Each engine service registers its prefab component types here, so one call at start-up makes
// the whole format available (static registration would be dropped by the static-library link).
void RegisterBuiltinComponents() {
  static bool done = false;
  if (done) return;
  done = true;
  ComponentRegistry::Register<Camera>("Camera");
  ComponentRegistry::Register<NavArea>("NavArea");
  ComponentRegistry::Register<NavObstacle>("NavObstacle");
  ComponentRegistry::Register<NavMeshSurface>("NavMeshSurface");
  ComponentRegistry::Register<NavAgent>("NavAgent");
  ComponentRegistry::Register<Animator>("Animator");
  ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
  ComponentRegistry::Register<BoxCollider>("BoxCollider");
}

}  // namespace eng
