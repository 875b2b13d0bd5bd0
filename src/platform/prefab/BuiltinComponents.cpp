/*
 * Fills the process-wide component registry with the engine's own types, so that a "type" string
 * in a template can be turned into a default-constructed component that then loads its fields. It
 * has to run before the first template is loaded: until then the loader reports these names as
 * unknown component types and skips the entries.
 */
#include "platform/anim/Animator.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/fx/ParticleSystem.hpp"
#include "platform/nav/NavAgent.hpp"
#include "platform/nav/Navigation.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/prefab/Prefab.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/Layout.hpp"
#include "platform/ui/RectTransform.hpp"

namespace eng {

// Each engine service registers its prefab component types here, so one call at start-up makes
// the whole format available (static registration would be dropped by the static-library link).
void RegisterBuiltinComponents() {
  // The flag is never cleared, so a factory registered later under one of these names stays in
  // place; running the list again would overwrite it.
  static bool done = false;
  if (done) return;
  done = true;
  ComponentRegistry::Register<Camera>("Camera");
  ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
  // The string is the key templates use, and here it differs from the class name.
  ComponentRegistry::Register<DirectionalLight>("Light");
  ComponentRegistry::Register<RectTransform>("RectTransform");
  ComponentRegistry::Register<Canvas>("Canvas");
  ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
  ComponentRegistry::Register<Image>("Image");
  ComponentRegistry::Register<Text>("Text");
  ComponentRegistry::Register<Button>("Button");
  ComponentRegistry::Register<LayoutGroup>("LayoutGroup");
  ComponentRegistry::Register<RectMask>("RectMask");
  ComponentRegistry::Register<ScrollRect>("ScrollRect");
  ComponentRegistry::Register<NavArea>("NavArea");
  ComponentRegistry::Register<NavObstacle>("NavObstacle");
  ComponentRegistry::Register<NavMeshSurface>("NavMeshSurface");
  ComponentRegistry::Register<NavAgent>("NavAgent");
  ComponentRegistry::Register<Animator>("Animator");
  ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
  ComponentRegistry::Register<BoxCollider>("BoxCollider");
}

}  // namespace eng
