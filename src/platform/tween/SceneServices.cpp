#include "platform/tween/SceneServices.hpp"

#include <memory>

#include "platform/anim/Animator.hpp"
#include "platform/fx/ParticleSystem.hpp"
#include "platform/nav/Navigation.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/tween/Tween.hpp"

namespace eng {
namespace {
struct ServicesState {
  // Lives inside the scene's phase callbacks: it expires exactly when that scene is destroyed.
  std::weak_ptr<int> anchor;
  Scene* scene = nullptr;
  std::uint64_t generation = 0;
};
ServicesState& Services() {
  static ServicesState s;
  return s;
}
}  // namespace

void SceneServices::Ensure() {
  ServicesState& s = Services();
  Scene& scene = Scene::Current();
  if (s.scene == &scene && !s.anchor.expired()) return;
  auto anchor = std::make_shared<int>(0);
  s.anchor = anchor;
  s.scene = &scene;
  ++s.generation;
  scene.AddPhaseCallback(FramePhase::AfterUpdate, [anchor] { Navigation::StepFrame(); });
  scene.AddPhaseCallback(FramePhase::AfterUpdate, [anchor] { Tweens::StepFrame(); });
  scene.AddPhaseCallback(FramePhase::AfterUpdate, [anchor] { Animators::StepFrame(); });
  scene.AddPhaseCallback(FramePhase::AfterUpdate, [anchor] { ParticleSystem::StepClocks(); });
  // Size the pools now: the first frames of a scene must not allocate either.
  Tweens::OnSceneStarted();
}

std::uint64_t SceneServices::Generation() {
  Ensure();
  return Services().generation;
}

}  // namespace eng
