#pragma once
// Owns the factory environment around the car (its total progress bar, the lift, the receive
// effect, the manager's stroll points) and starts play when the main state begins.
#include <glm/glm.hpp>

#include <vector>

#include "core/Send.hpp"
#include "core/Singleton.hpp"
#include "platform/scene/Node.hpp"

namespace eng {
class Animator;
class Image;
class ParticleSystem;
class Text;
}  // namespace eng

namespace cw {

enum class BattleState : std::int32_t { Wait = 0, Game = 1, Pause = 2, WaitRevive = 3, GameOver = 4 };

class BattleMgr : public Singleton<BattleMgr> {
 public:
  /// The environment template (pool group "Env") and the nodes looked up in it.
  static constexpr const char* kEnvGroup = "Env";
  static constexpr const char* kEnvTemplate = "Env";
  static constexpr const char* kProgressPath = "TotalProgressUI";
  static constexpr const char* kFillPath = "TotalProgressUI/Canvas/imgFill";
  /// The goal line on the bar ("Car 1 · 5/8 parts"); an environment without it shows the bar alone.
  static constexpr const char* kGoalPath = "TotalProgressUI/Canvas/txtGoal";
  static constexpr const char* kLiftPath = "Factory/Lift";
  static constexpr const char* kGetFxPath = "Factory/GetFX";
  static constexpr const char* kStrollPath = "RandomPoint";
  /// The lift's triggers are this prefix followed by the step number (Lift2, Lift3, ...).
  static constexpr const char* kLiftTriggerPrefix = "Lift";

  /// Start-up, right after the object pool: the environment, its nodes, the stroll points, the
  /// handlers. A missing node is logged and its feature does nothing.
  void Init();
  /// Play begins (the main state): the player hook, the finished-car check, the offline tracker,
  /// the progress bar; then the state is Game.
  void StartBattle();
  void Clear();

  /// A stroll point for the hired manager, never the one returned last unless seven draws in a row
  /// hit it; null without points.
  eng::Node* GetRandomPos();
  /// Sets the bar's fill to the car's total progress and its goal line to the car's number and
  /// parts done, and shows the bar while the car is unfinished.
  void RefreshProgress();
  /// Where the goal line and its bar read: on the lift (true, upright) or beside the site (false,
  /// sideways, where the site is framed too small for them): the site's bar hides and the one
  /// given to SetSideGoal takes its lines.
  void ShowGoalInSite(bool inSite);
  bool goalInSite() const { return goalInSite_; }
  /// The screen's copy of the bar beside the site (the main screen's): its fill and goal line,
  /// written with the site's from now on; either may be null. The window keeps showing or hiding
  /// its own copy.
  void SetSideGoal(eng::Image* fill, eng::Text* goal);
  /// A point of the environment's own frame in the world. The car's fixed places (where it is
  /// built, where workers deliver) are given in that frame, so the environment can stand wherever
  /// the site keeps room for it. Without an environment the frames coincide.
  glm::vec3 EnvToWorld(const glm::vec3& local) const;
  glm::vec3 WorldToEnv(const glm::vec3& world) const;

  BattleState state = BattleState::Wait;
  std::vector<eng::Weak<eng::Node>> RandomPosList;
  /// The lift; the car under construction rides on its node. Null until Init finds it.
  eng::Animator* animLift = nullptr;
  eng::ParticleSystem* GetFX = nullptr;
  eng::Node* envGO() const { return envGO_.Get(); }
  eng::Node* fillGO() const { return fillGO_.Get(); }
  eng::Image* imgFill() const { return imgFill_; }

 private:
  friend class Singleton<BattleMgr>;
  BattleMgr() = default;
  void OnRefreshProgress(Payload) { RefreshProgress(); }
  void OnFreshLift(Payload objs);
  void OnPlayZadaziGetFX(Payload);

  eng::Weak<eng::Node> envGO_;
  eng::Weak<eng::Node> lastPoint_;
  eng::Weak<eng::Node> fillGO_;
  eng::Image* imgFill_ = nullptr;
  eng::Text* txtGoal_ = nullptr;
  eng::Weak<eng::Image> sideFill_;
  eng::Weak<eng::Text> sideGoal_;
  bool goalInSite_ = true;
  bool registered_ = false;
};

}  // namespace cw
