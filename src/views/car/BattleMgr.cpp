/*
 * Init takes the environment from the object pool, caches the nodes play needs and subscribes to
 * messages; four of the six lead to RefreshProgress. That method writes one progress value to the
 * site's bar and to the optional side copy. The site's bar is turned on only while goalInSite_ is
 * true and progress is below 1, and ShowGoalInSite also requires the Game state. StartBattle
 * enters that state.
 */
#include "views/car/BattleMgr.hpp"

#include <string>

#include "cars/CarMgr.hpp"
#include "core/ObjectPool.hpp"
#include "core/GamePorts.hpp"
#include "core/PlayerMgr.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/fx/ParticleSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/time/Time.hpp"
#include "platform/ui/Graphic.hpp"
#include "views/car/CarGoal.hpp"
#include "views/common/Proxies.hpp"
#include "views/common/SiteScene.hpp"

namespace cw {

namespace {
eng::Node* FindLogged(eng::Node& root, const char* path) {
  eng::Node* n = root.Find(path);
  if (!n) eng::log::Error(std::string("BattleMgr: Env has no node ") + path);
  return n;
}
}  // namespace

void BattleMgr::Init() {
  // A live environment makes a repeated call do nothing. If the pool gave none, Init returns
  // before registering handlers, and a later call starts over.
  if (envGO_.Get()) return;
  // The environment's templates may carry the small scene behaviours; it stands on the site,
  // whose camera the camera manager frames next.
  RegisterSceneProxies();
  SiteScene::Instance().Load();
  eng::Node* env = ObjectPool::Instance().Get(kEnvGroup, kEnvTemplate, false);
  if (!env) return;
  envGO_ = env;
  if (eng::Node* bar = FindLogged(*env, kProgressPath)) {
    fillGO_ = bar;
    // Stays hidden until a refresh finds the car unfinished.
    bar->SetActive(false);
  }
  if (eng::Node* fill = FindLogged(*env, kFillPath)) imgFill_ = fill->GetComponent<eng::Image>();
  // Uses plain Find because the goal line is optional, so its absence is not logged as an error.
  if (eng::Node* goal = env->Find(kGoalPath)) txtGoal_ = goal->GetComponent<eng::Text>();
  if (eng::Node* lift = FindLogged(*env, kLiftPath)) animLift = lift->GetComponent<eng::Animator>();
  if (eng::Node* fx = FindLogged(*env, kGetFxPath)) GetFX = fx->GetComponent<eng::ParticleSystem>();
  // Points of an earlier environment must not remain when Init runs again.
  RandomPosList.clear();
  if (eng::Node* points = FindLogged(*env, kStrollPath))
    for (std::size_t i = 0; i < points->childCount(); ++i) RandomPosList.emplace_back(points->GetChild(i));

  // The flag outlives the environment, so loading a new one does not subscribe the handlers twice.
  if (!registered_) {
    Send::RegisterMsg(SendType::CarDataCountChange, BroadcastCallBack::Of<&BattleMgr::OnRefreshProgress>(this));
    Send::RegisterMsg(SendType::RewardComplete, BroadcastCallBack::Of<&BattleMgr::OnRefreshProgress>(this));
    Send::RegisterMsg(SendType::MoveBackCamera, BroadcastCallBack::Of<&BattleMgr::OnRefreshProgress>(this));
    Send::RegisterMsg(SendType::LangChange, BroadcastCallBack::Of<&BattleMgr::OnRefreshProgress>(this));
    Send::RegisterMsg(SendType::FreshLift, BroadcastCallBack::Of<&BattleMgr::OnFreshLift>(this));
    Send::RegisterMsg(SendType::PlayZadaziGetFX, BroadcastCallBack::Of<&BattleMgr::OnPlayZadaziGetFX>(this));
    registered_ = true;
  }
}

void BattleMgr::Clear() {
  // At shutdown Send may already be gone, and then there is nothing to unregister from.
  if (!registered_ || !Send::Exists()) return;
  Send::UnregisterMsg(SendType::CarDataCountChange, BroadcastCallBack::Of<&BattleMgr::OnRefreshProgress>(this));
  Send::UnregisterMsg(SendType::RewardComplete, BroadcastCallBack::Of<&BattleMgr::OnRefreshProgress>(this));
  Send::UnregisterMsg(SendType::MoveBackCamera, BroadcastCallBack::Of<&BattleMgr::OnRefreshProgress>(this));
  Send::UnregisterMsg(SendType::LangChange, BroadcastCallBack::Of<&BattleMgr::OnRefreshProgress>(this));
  Send::UnregisterMsg(SendType::FreshLift, BroadcastCallBack::Of<&BattleMgr::OnFreshLift>(this));
  Send::UnregisterMsg(SendType::PlayZadaziGetFX, BroadcastCallBack::Of<&BattleMgr::OnPlayZadaziGetFX>(this));
  registered_ = false;
}

void BattleMgr::StartBattle() {
  PlayerMgr::Instance().StartBattle();
  // Comes before RefreshProgress so that the bar shows whatever this check changes.
  CarMgr::Instance().CheckComplete();
  if (IOfflineTracker* tracker = Ports().offlineTracker) tracker->StartTracker();
  RefreshProgress();
  state = BattleState::Game;
}

void BattleMgr::RefreshProgress() {
  const float p = CarMgr::Instance().GetBuildAllProgress();
  if (imgFill_) imgFill_->SetFillAmount(p);
  ShowCarGoal(txtGoal_);
  // The side widgets are handed in from outside and held weakly, so they may be destroyed without
  // telling this class.
  if (eng::Image* fill = sideFill_.Get()) fill->SetFillAmount(p);
  if (eng::Text* goal = sideGoal_.Get()) ShowCarGoal(goal);
  // Only ever turns the bar on: at p = 1 a bar already showing is left as it is.
  if (eng::Node* bar = fillGO_.Get(); bar && p < 1.0f && goalInSite_ && !bar->activeSelf()) bar->SetActive(true);
}

void BattleMgr::ShowGoalInSite(bool inSite) {
  // Stored before the null check, so a choice made before the bar exists still governs later
  // refreshes.
  goalInSite_ = inSite;
  eng::Node* bar = fillGO_.Get();
  if (!bar) return;
  if (!inSite)
    bar->SetActive(false);
  else if (state == BattleState::Game && CarMgr::Instance().GetBuildAllProgress() < 1.0f)
    bar->SetActive(true);
}

void BattleMgr::SetSideGoal(eng::Image* fill, eng::Text* goal) {
  sideFill_ = fill;
  sideGoal_ = goal;
  // Before play the widgets are only remembered; StartBattle's refresh fills them.
  if (state == BattleState::Game) RefreshProgress();
}

glm::vec3 BattleMgr::EnvToWorld(const glm::vec3& local) const {
  const eng::Node* env = envGO_.Get();
  return env ? env->TransformPoint(local) : local;
}

glm::vec3 BattleMgr::WorldToEnv(const glm::vec3& world) const {
  const eng::Node* env = envGO_.Get();
  return env ? env->InverseTransformPoint(world) : world;
}

eng::Node* BattleMgr::GetRandomPos() {
  if (RandomPosList.empty()) return nullptr;
  const int count = static_cast<int>(RandomPosList.size());
  eng::Node* point = RandomPosList[static_cast<std::size_t>(eng::Random::Range(0, count))].Get();
  // One draw plus up to six retries. With four points a repeat gets through about once in 4^7 =
  // 16384 calls. With a single point every draw matches, so the limit is what ends the loop.
  for (int retry = 0; retry < 6 && point == lastPoint_.Get(); ++retry)
    point = RandomPosList[static_cast<std::size_t>(eng::Random::Range(0, count))].Get();
  lastPoint_ = point;
  return point;
}

void BattleMgr::OnFreshLift(Payload objs) {
  // An empty payload carries no step number and is ignored; a first value of 3 fires "Lift3".
  if (!animLift || objs.empty()) return;
  animLift->SetTrigger(kLiftTriggerPrefix + std::to_string(objs[0].AsInt()));
}

void BattleMgr::OnPlayZadaziGetFX(Payload) {
  if (GetFX) GetFX->Play();
}

}  // namespace cw
