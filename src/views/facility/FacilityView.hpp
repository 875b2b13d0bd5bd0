#pragma once
// One facility in the scene: the construction site while unbuilt, the finished model after, the
// floating build overlay, and the effects of construction, deliveries and level-ups. Used as is
// for the researchers; devices, the research units and the resource points derive from it.
#include <memory>
#include <vector>

#include "core/CoDelegator.hpp"
#include "views/common/BuildUI.hpp"
#include "views/common/IBuild.hpp"
#include "views/facility/FacilityTag.hpp"

namespace eng {
class Node;
class Animator;
class ParticleSystem;
}  // namespace eng

namespace cw {

class FacilityData;

class FacilityView : public IBuild {
 public:
  /// Node paths from the view's root (the first two children are the models).
  static constexpr const char* kUIPosPath = "UIPos";
  static constexpr const char* kUIPosLevelUpPath = "UIPos_Levelup";
  static constexpr const char* kSchedulePosPath = "SchedulePos";
  /// Paths under the finished model.
  static constexpr const char* kAnimRootPath = "Root/AnimRoot";
  static constexpr const char* kGetFXPath = "GetFX";
  static constexpr const char* kDustPath = "Dust";
  static constexpr const char* kUpgradeEffectPath = "Effect_Upgrade";
  /// Paths under the construction site.
  static constexpr const char* kAddBuildEffectPath = "Effect_Upgrade01";
  /// Animator states of the finished model.
  static constexpr const char* kStateUpgrade = "Upgrade";
  static constexpr const char* kStateIdle = "idle";
  static constexpr const char* kStateWorking = "working";
  /// Object pool group of the facility templates.
  static constexpr const char* kPoolGroup = "Facility";
  /// Delay between the first level of the glass press and the rating prompt, seconds.
  static constexpr float kRatePromptDelay = 1.0f;

  /// Looks up the models, overlay positions, animator and hand-over effect, creates the overlay
  /// and, through the virtual InitData, the effects. Call Init() right after construction: the
  /// virtual steps must run on the finished object.
  explicit FacilityView(eng::Node* itemGO);
  ~FacilityView() override;
  /// The virtual part of construction: InitBuildUI, then InitData.
  void Init();

  virtual void SetData(cw::FacilityData* facility);
  virtual void Update() {}
  /// Material complete, construction timer started.
  virtual void StartBuild();
  /// A level was gained.
  virtual void EndBuild();
  virtual void InitData();
  virtual void InitBuildUI();
  /// Construction site shown exactly at level 0, finished model from level 1.
  virtual void RefreshModle();
  /// A delivery arrived.
  virtual void PlayCurrencyEffect();
  virtual void RefreshLevel() {}
  virtual void RefreshCount() {}
  /// Where products leave the facility towards a worker: the view's root.
  virtual eng::Node* GetFlyToWorkerTR() { return Trans; }

  glm::vec3 GetBuildUIPos() override;
  glm::vec3 GetSchedulePos() override;
  /// A worker's material landed on the facility.
  void PlayGetFX();


  cw::FacilityData* FacilityData = nullptr;
  std::unique_ptr<cw::BuildUI> BuildUI;
  /// The name plate ("Glass Press · Lv 3") in front of the built facility.
  FacilityTag Tag;
  eng::Node* Build2 = nullptr;
  eng::Node* Build1 = nullptr;
  eng::Node* UIPos = nullptr;
  eng::Node* UIPosLevelUp = nullptr;
  eng::Node* SchedulePosTR = nullptr;

 protected:
  void PlayAnim(const char* state, float normalizedTime = 0.0f);
  Routine LevelGained();

  eng::ParticleSystem* addBuildEffect = nullptr;
  eng::Node* buildGO = nullptr;
  float waitTime = kRatePromptDelay;
  std::vector<eng::ParticleSystem*> buildEffectList;
  std::vector<eng::ParticleSystem*> upgradeEffectList;
  eng::Animator* animRoot = nullptr;
  eng::ParticleSystem* GetFX = nullptr;
  eng::ParticleSystem* dustGO = nullptr;
  CoroutineHandle levelRoutine;
};

}  // namespace cw
