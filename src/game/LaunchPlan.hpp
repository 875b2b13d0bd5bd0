#pragma once
// What start-up runs: one member per step, in the order the steps run. The members are declared
// here and given their work in one place (game/LaunchOrder.cpp); Launch checks the plan complete
// before the first step runs and refuses to start while a step has no work, naming it
// ("Launch: start-up step <name> missing; the game cannot start"). A dropped line is therefore a
// refusal, never a manager left uninitialised.
//
// Adding a step: a member here, its line in ForEachInitStep or ForEachFrameStep (same header, in
// the member's place), its work in LaunchOrder.cpp, and a row in the wiring test's table.
#include <string>
#include <string_view>

namespace cw {

/// One step by name (for logs and tests: "FacilityMgr.Init") and its work.
struct LaunchStep {
  std::string_view name;
  void (*run)() = nullptr;
};

struct LaunchPlan {
  using Work = void (*)();

  /// Loads the design tables; every manager's Init may read them.
  Work loadTables = nullptr;
  /// After loadTables: "" when the tables make a game, else which are missing, empty or rejected
  /// (and why). A game without them never starts (nothing initialised, nothing saved).
  std::string (*tablesProblem)() = nullptr;

  // Manager initialisation, strictly in this order.
  Work initObjectPool = nullptr;
  Work initBattle = nullptr;
  Work initCurrency = nullptr;
  Work initFacilities = nullptr;
  Work initCars = nullptr;
  Work initAdRewards = nullptr;
  Work initRewardCharacters = nullptr;
  Work initCamera = nullptr;
  Work initCarViews = nullptr;
  Work initFacilityViewData = nullptr;
  Work initFacilityViewMsg = nullptr;
  Work initWorkers = nullptr;
  Work initParking = nullptr;
  Work applyTextSettings = nullptr;
  Work initSoundCues = nullptr;
  /// Queues the templates read ahead of their first use.
  Work prefetchTemplates = nullptr;

  // Per-frame manager updates, strictly in this order.
  Work updateCamera = nullptr;
  Work updateFacilities = nullptr;
  Work updateWorkers = nullptr;
  Work updateFacilityViews = nullptr;
  Work updateAdRewards = nullptr;
  Work updateRewardCharacters = nullptr;
  Work updateOffline = nullptr;
  Work updateCarViews = nullptr;
  /// Reads one queued template ahead.
  Work prefetchNextTemplate = nullptr;
  /// Makes one of the copies the pool was asked to prewarm (the parked cars), once the frames
  /// before have nothing else to do.
  Work prewarmNextCopy = nullptr;

  /// The offline tracker, told when focus changes and at quit (true: the player leaves).
  void (*offlinePause)(bool pause) = nullptr;
};

/// Calls `f(name, work)` for every manager initialisation step, in the order they run.
template <class Plan, class F>
void ForEachInitStep(Plan& p, F&& f) {
  f("ObjectPool.Init", p.initObjectPool);
  f("BattleMgr.Init", p.initBattle);
  f("CurrencyMgr.Init", p.initCurrency);
  f("FacilityMgr.Init", p.initFacilities);
  f("CarMgr.Init", p.initCars);
  f("ADRewardMgr.Init", p.initAdRewards);
  f("RewardCharacters.Init", p.initRewardCharacters);
  f("CameraMgr.Init", p.initCamera);
  f("CarViewMgr.Init", p.initCarViews);
  f("FacilityViewMgr.InitData", p.initFacilityViewData);
  f("FacilityViewMgr.InitMsg", p.initFacilityViewMsg);
  f("WorkerMgr.Init", p.initWorkers);
  f("ParkViewMgr.Init", p.initParking);
  f("TextSettings.Apply", p.applyTextSettings);
  f("SoundCues.Init", p.initSoundCues);
  f("LocalAssetMgr.Prefetch", p.prefetchTemplates);
}

/// Calls `f(name, work)` for every per-frame step, in the order they run.
template <class Plan, class F>
void ForEachFrameStep(Plan& p, F&& f) {
  f("CameraMgr.Update", p.updateCamera);
  f("FacilityMgr.Update", p.updateFacilities);
  f("WorkerMgr.Update", p.updateWorkers);
  f("FacilityViewMgr.Update", p.updateFacilityViews);
  f("ADRewardMgr.Update", p.updateAdRewards);
  f("RewardCharacters.Update", p.updateRewardCharacters);
  f("OfflineMgr.Update", p.updateOffline);
  f("CarViewMgr.Update", p.updateCarViews);
  f("LocalAssetMgr.PrefetchNext", p.prefetchNextTemplate);
  f("ObjectPool.PrewarmNext", p.prewarmNextCopy);
}

/// The names of the plan's steps that have no work, comma-separated, in the order they would
/// run (the tables first, the offline tracker last); empty when the plan is complete.
std::string MissingSteps(const LaunchPlan& plan);

/// Replaces the plan Launch walks from its next first frame on (the game session, once per world;
/// game/World.cpp).
void SetLaunchPlan(const LaunchPlan& plan);
/// The registered plan; empty (every step missing) until SetLaunchPlan.
const LaunchPlan& CurrentLaunchPlan();

}  // namespace cw
