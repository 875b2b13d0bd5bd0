/*
 * Takes one facility's models, overlay and effects through construction and level-ups. The
 * constructor finds the nodes, Init creates the overlay and gathers the effects, and SetData binds
 * the facility. SetData, StartBuild and EndBuild all use the overlay, so Init has to run before
 * them. Afterwards StartBuild and EndBuild mark the two ends of each construction, and the
 * LevelGained coroutine plays what follows.
 */
#include "views/facility/FacilityView.hpp"

#include "core/GamePorts.hpp"

#include "core/ObjectPool.hpp"
#include "economy/FacilityData.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/fx/ParticleSystem.hpp"
#include "platform/scene/Node.hpp"
#include "refdata/RefFacilityData.hpp"
#include "views/common/ViewNodes.hpp"

namespace cw {
namespace {


// Optional effects: a missing one stays null without a report.
eng::ParticleSystem* OptionalEffect(eng::Node* under, const char* path) {
  eng::Node* n = under ? under->Find(path) : nullptr;
  return n ? n->GetComponent<eng::ParticleSystem>() : nullptr;
}

void StopEffect(eng::ParticleSystem* ps) {
  if (ps) ps->Stop(true, true);
}

}  // namespace


FacilityView::FacilityView(eng::Node* itemGO) : IBuild(itemGO) {
  if (Trans) {
    UIPos = Trans->Find(kUIPosPath);
    UIPosLevelUp = Trans->Find(kUIPosLevelUpPath);
    SchedulePosTR = Trans->Find(kSchedulePosPath);
    // The models are taken by position, not by name, so the order of the root's first two children
    // matters.
    Build1 = Trans->GetChild(0);
    Build2 = Trans->GetChild(1);
    if (!Build1 || !Build2) FindViewNode(Trans, Build1 ? "<second child>" : "<first child>");
  }
  if (Build2) {
    eng::Node* anim = Build2->Find(kAnimRootPath);
    animRoot = anim ? anim->GetComponent<eng::Animator>() : nullptr;
  }
  GetFX = OptionalEffect(Build2, kGetFXPath);
  Tag = FacilityTag(Trans);
}

FacilityView::~FacilityView() {
  // LevelGained uses this object after its waits, so it must not outlive the view.
  if (levelRoutine) CoDelegator::StopCoroutineEx(levelRoutine);
}

void FacilityView::Init() {
  InitBuildUI();
  InitData();
}

void FacilityView::InitBuildUI() {
  buildGO = ObjectPool::Instance().Get(cw::BuildUI::kPoolGroup, cw::BuildUI::kTemplate, false);
  BuildUI = std::make_unique<cw::BuildUI>(buildGO);
}

void FacilityView::InitData() {
  addBuildEffect = OptionalEffect(Build1, kAddBuildEffectPath);
  StopEffect(addBuildEffect);
  if (eng::ParticleSystem* dust = OptionalEffect(Build1, kDustPath)) {
    StopEffect(dust);
    buildEffectList.push_back(dust);
  }
  dustGO = OptionalEffect(Build2, kDustPath);
  StopEffect(dustGO);
  if (eng::ParticleSystem* up = OptionalEffect(Build2, kUpgradeEffectPath)) {
    StopEffect(up);
    upgradeEffectList.push_back(up);
  }
}

void FacilityView::SetData(cw::FacilityData* facility) {
  FacilityData = facility;
  if (buildGO && Trans) buildGO->SetParent(Trans, true);
  BuildData = facility;
  RefreshModle();
  RefreshLevel();
  Tag.Refresh(facility);
  BuildUI->SetData(this);
  // A facility bound while its construction is already running joins it here, with the same
  // effects and overlay as one that starts later.
  if (facility && facility->State() == BuildingState::WaitBuildOver) {
    StartBuild();
    SetNodeActive(buildGO, true);
  }
  SetNodeActive(ItemGO, true);
}

void FacilityView::PlayAnim(const char* state, float normalizedTime) {
  if (animRoot) animRoot->Play(state, 0, normalizedTime);
}

void FacilityView::StartBuild() {
  PlayAnim(kStateUpgrade);
  // Facilities that use research build without dust. For the others the dust belongs to the model
  // on show: the construction site's at level 0, the finished model's for later levels.
  if (FacilityData && !FacilityData->RefData().UseResearch) {
    if (FacilityData->Level() == 0) {
      for (eng::ParticleSystem* ps : buildEffectList) ps->Play(true);
    } else if (dustGO) {
      dustGO->Play(true);
    }
  }
  BuildUI->ShowBuildUI();
}

void FacilityView::EndBuild() {
  BuildUI->HideUI();
  RefreshModle();
  Tag.Refresh(FacilityData);
  // A level gained while the last routine still waits replaces it, so levelRoutine refers to the
  // only one running.
  if (levelRoutine) CoDelegator::StopCoroutineEx(levelRoutine);
  levelRoutine = CoDelegator::Coroutine(LevelGained());
  PlayAnim(kStateIdle);
  if (dustGO) dustGO->Stop(true, false);
}

// Plays the level-up effects one frame after the model switch in EndBuild. Only the first level of
// Glass3Device goes on to the rating prompt, after waitTime seconds.
Routine FacilityView::LevelGained() {
  co_await NextFrame();
  for (eng::ParticleSystem* ps : upgradeEffectList) ps->Play(true);
  if (FacilityData && FacilityData->Level() == 1 && FacilityData->Type() == FacilityType::Glass3Device) {
    co_await WaitSeconds(waitTime);
    if (IRatePrompt* prompt = Ports().ratePrompt) prompt->OpenRatePrompt();
  }
  // The routine is over, so EndBuild and the destructor have nothing left to stop.
  levelRoutine = {};
}

void FacilityView::RefreshModle() {
  // No data counts as level 0 and shows the construction site.
  const bool built = FacilityData && FacilityData->Level() > 0;
  SetNodeActive(Build1, !built);
  SetNodeActive(Build2, built);
}

void FacilityView::PlayCurrencyEffect() {
  // The effect sits under the construction site, so deliveries towards a later level play nothing
  // here.
  if (Build1 && Build1->activeSelf() && addBuildEffect) addBuildEffect->Play(true);
}

glm::vec3 FacilityView::GetBuildUIPos() {
  // Both positions are required although one is used; if either is missing, the overlay goes to
  // the world origin.
  if (!UIPos || !UIPosLevelUp) return glm::vec3(0.0f);
  return (FacilityData && FacilityData->Level() >= 1 ? UIPosLevelUp : UIPos)->position();
}

glm::vec3 FacilityView::GetSchedulePos() { return SchedulePosTR ? SchedulePosTR->position() : glm::vec3(0.0f); }

void FacilityView::PlayGetFX() {
  if (GetFX) GetFX->Play(true);
}

}  // namespace cw
