// The dispatcher's and the agent's rules, as tables of cases over the shipped site.
#include <string>
#include <vector>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "core/ObjectPool.hpp"
#include "core/Send.hpp"
#include "economy/FacilityPointData.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/fx/ParticleSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/NavAgent.hpp"
#include "platform/scene/Node.hpp"
#include "refdata/RefFacilityData.hpp"
#include "workers/SiteFixture.hpp"

namespace cwtest {
namespace {

using cw::EnumCurrencyType;
using cw::FacilityType;

struct CrewCase {
  int savedLevel;
  int levelUps;
  std::vector<float> homesX;
  std::vector<bool> spawnEffect;
};

TEST_F(SiteTest, CrewIsOneMoreThanTheResearchUnitsLevelAndOnlyNewcomersSparkle) {
  const std::vector<CrewCase> cases = {
      {0, 0, {-11.0f}, {false}},
      {0, 3, {-11.0f, -9.5f, -8.0f, -6.5f}, {false, true, true, true}},
      {3, 0, {-11.0f, -9.5f, -8.0f, -6.5f}, {false, false, false, false}},
  };
  for (const CrewCase& c : cases) {
    SCOPED_TRACE("saved level " + std::to_string(c.savedLevel) + ", level-ups " + std::to_string(c.levelUps));
    cw::ResetWorld();
    eng::AssetRoot::SetRoot(assetRoot);
    cw::RefDataMgr::Instance().InitBasic();
    if (c.savedLevel > 0) {
      cw::LocalSave::SetInt("FACILITY_LEVEL_1004", c.savedLevel);
      cw::LocalSave::SetInt("FACILITY_STATE_1004", 3);
    }
    Start();
    for (int i = 0; i < c.levelUps; ++i) Fac(1004).RewardComplete();
    const auto& crew = Workers().Workers();
    ASSERT_EQ(crew.size(), c.homesX.size());
    for (std::size_t i = 0; i < crew.size(); ++i) {
      EXPECT_EQ(crew[i]->OriPos(), glm::vec3(c.homesX[i], 0.0f, -6.0f)) << i;
      auto* fx = crew[i]->Body().Node()->Find(cw::WorkerBody::kShowEffectPath)->GetComponent<eng::ParticleSystem>();
      EXPECT_EQ(fx->IsPlaying(), c.spawnEffect[i]) << i;
    }
  }
}

TEST_F(SiteTest, AvoidancePrioritiesRunFromTenToEightyNineThenStartAgain) {
  // A research units row allowed far past the shipped maximum: 86 workers.
  (*cw::RefFacilityData::cacheMap.find(1004))->MaxLevel = 100;
  cw::LocalSave::SetInt("FACILITY_LEVEL_1004", 85);
  cw::LocalSave::SetInt("FACILITY_STATE_1004", 3);
  Start();
  const auto& crew = Workers().Workers();
  ASSERT_EQ(crew.size(), 86u);
  for (std::size_t i = 0; i < crew.size(); ++i) EXPECT_EQ(crew[i]->Body().Agent()->avoidancePriority(), 10 + static_cast<int>(i % 80)) << i;
  EXPECT_EQ(Workers().NextPriority(), 16);
}

TEST_F(SiteTest, WalkingSpeedFollowsTheResearchersAndTheManagerReward) {
  struct Case {
    int researchersLevel;
    bool manager;
    float speed;
  };
  const Case cases[] = {{0, false, 5.0f}, {8, false, 6.0f}, {8, true, 12.0f}, {8, false, 6.0f}};
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.researchersLevel) + (c.manager ? " with manager" : ""));
    while (Fac(1005).Level() < c.researchersLevel) Fac(1005).RewardComplete();  // announces the level
    // The timer announces its change, and every worker recomputes at once.
    SwitchManagerReward(c.manager);
    const cw::WorkerAgent& w = *Workers().Workers().front();
    EXPECT_FLOAT_EQ(w.MoveSpeed(), c.speed);
    EXPECT_FLOAT_EQ(w.Body().Agent()->speed(), c.speed);
    EXPECT_FLOAT_EQ(w.Body().Node()->Find("Root")->GetComponent<eng::Animator>()->speed, c.speed / 5.0f);
  }
}

// The Glass3 chain of a 2-unit task: two cycles at the glass point, hand-over at the press, two
// cycles there. A bodiless worker stands in; the facilities run their real cycles.
TEST_F(SiteTest, AGlass3TaskWalksThePointThenThePressTwoCyclesEach) {
  cw::LocalSave::SetInt("FACILITY_LEVEL_1003", 1);
  cw::LocalSave::SetInt("FACILITY_STATE_1003", 3);
  Start();
  cw::WorkerAgent worker(nullptr, {0, 0, 0}, 10);
  cw::WorkerTask task;
  task.SetData({1002, EnumCurrencyType::Glass3, 2, cw::WorkerTaskType::BuildCar, false}, &worker);
  cw::FacilityData* point = &Fac(1001);
  cw::FacilityData* press = &Fac(1003);
  ASSERT_EQ(task.RequestFacilityList, (std::vector<cw::FacilityData*>{point, press}));

  struct Step {
    cw::FacilityData* target;  // expected target after the step
    EnumCurrencyType held;
    int count;
  };
  const auto cycle = [&] {
    ASSERT_TRUE(task.TryPutMaterialToMachine());
    ASSERT_TRUE(RunUntil([&] { return !task.targetFacility || !task.targetFacility->IsProduction(); }, 10));
    task.MachineCreateOver();
  };
  const std::vector<Step> expected = {
      {point, EnumCurrencyType::Glass, 1}, {nullptr, EnumCurrencyType::Glass, 2},  // at the point
      {press, EnumCurrencyType::None, 0},                                           // hand-over at the press
      {press, EnumCurrencyType::Glass3, 1}, {nullptr, EnumCurrencyType::Glass3, 2},  // at the press
  };
  std::vector<Step> seen;
  cycle();
  seen.push_back({task.targetFacility, task.targetCurrencyType, task.TargetCount});
  cycle();
  seen.push_back({task.targetFacility, task.targetCurrencyType, task.TargetCount});
  task.CreateNextMaterial();
  ASSERT_TRUE(task.TryPutMaterialToMachine());
  seen.push_back({task.targetFacility, task.targetCurrencyType, task.TargetCount});
  ASSERT_TRUE(RunUntil([&] { return !press->IsProduction(); }, 10));
  task.MachineCreateOver();
  seen.push_back({task.targetFacility, task.targetCurrencyType, task.TargetCount});
  cycle();
  seen.push_back({task.targetFacility, task.targetCurrencyType, task.TargetCount});
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].target, expected[i].target) << i;
    EXPECT_EQ(seen[i].held, expected[i].held) << i;
    EXPECT_EQ(seen[i].count, expected[i].count) << i;
  }
  // Reused for a raw errand, the task starts empty-handed at the new chain's head.
  task.SetData({1002, EnumCurrencyType::Metal, 1, cw::WorkerTaskType::BuildFacility, false}, &worker);
  EXPECT_EQ(task.targetFacility, &Fac(1000));
  EXPECT_EQ(task.targetCurrencyType, EnumCurrencyType::None);
  EXPECT_EQ(task.TargetCount, 0);
}

TEST_F(SiteTest, FacilityBuildsComeFirstAndTasksNeverExceedWhatIsLeft) {
  cw::LocalSave::SetInt("FACILITY_LEVEL_1002", 1);
  cw::LocalSave::SetInt("FACILITY_STATE_1002", 3);
  Start();
  ASSERT_TRUE(cw::CarMgr::Instance().GetCarParttDataByID(1001)->StartBuild(true));
  ASSERT_TRUE(Fac(1003).StartBuild(true));  // glass 8, metal 6 at level 0
  cw::WorkerAgent asker(nullptr, {0, 0, 0}, 10);
  std::vector<std::string> tasks;
  for (int i = 0; i < 8; ++i) {
    const cw::WorkerTaskData t = Workers().TryGetTask(&asker);
    if (!t.WorkerTask) break;
    const cw::BuildTaskData& d = t.WorkerTask->BuildTaskData;
    tasks.push_back(std::string(cw::EnumName(t.WorkerTaskType)) + " " + std::to_string(d.BuildIndex) + " " +
                    std::string(cw::EnumName(d.CurrencyType)) + " " + std::to_string(d.BuildCount));
  }
  EXPECT_EQ(tasks, (std::vector<std::string>{"BuildFacility 1003 Metal 2", "BuildFacility 1003 Metal 2", "BuildFacility 1003 Metal 2",
                                             "BuildFacility 1003 Glass 2", "BuildFacility 1003 Glass 2", "BuildFacility 1003 Glass 2",
                                             "BuildFacility 1003 Glass 2", "BuildCar 1001 MetalPiece 2"}));
  // Each new ask ends the asker's previous errand, so task objects do not pile up.
  EXPECT_EQ(Workers().UsePersonTaskList().size(), 1u);
  EXPECT_LE(Workers().TaskObjectCount(), 2u);
}

TEST_F(SiteTest, AMaterialNoFacilityMakesIsNeverReservedAndReportedOnce) {
  cw::LocalSave::SetInt("FACILITY_LEVEL_1002", 1);
  cw::LocalSave::SetInt("FACILITY_STATE_1002", 3);
  Start();
  cw::CarPartData* part = cw::CarMgr::Instance().GetCarParttDataByID(1001);
  ASSERT_TRUE(part->StartBuild(true));
  (*cw::RefFacilityData::cacheMap.find(1002))->ProductionType = EnumCurrencyType::None;  // nobody makes MetalPiece now
  eng::log::LogCapture log;
  cw::WorkerAgent asker(nullptr, {0, 0, 0}, 10);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Workers().TryGetTask(&asker).WorkerTask, nullptr);
  EXPECT_EQ(log.Count("no facility produces MetalPiece for build 1001"), 1u);
  EXPECT_EQ(part->BuildDataDic().Find(EnumCurrencyType::MetalPiece)->TaskCount(), 0);
}

}  // namespace
}  // namespace cwtest

namespace cwtest {
namespace {

/// A reward character standing in: it parks itself at a facility as a waiting worker does.
class ParkedWorker : public cw::WorkerAgent {
 public:
  static constexpr const char* kTemplate = "worker2";
  using cw::WorkerAgent::WorkerAgent;
  void WaitAt(cw::FacilityData* f, const glm::vec3& where) {
    body_.Place(where, originAngle);
    lastFacilityData = f;
    SetState(cw::WorkerState::WaitBuilding);
  }

 protected:
  void UpdateIdle() override {}  // waits to be hired: takes no errands of its own
};

TEST_F(SiteTest, OneConstructionEndReleasesEveryWorkerWaitingThere) {
  Start();
  ParkedWorker* rewardWorker = Workers().MakeRewardWorker<ParkedWorker>();
  ASSERT_NE(rewardWorker, nullptr);
  rewardWorker->SetData(false);
  ASSERT_TRUE(Fac(1002).StartBuild(true));
  cw::WorkerAgent& worker = *Workers().Workers().front();
  // The last delivery leaves the ordinary worker facing the build until its timer ends.
  ASSERT_TRUE(RunUntil([&] { return worker.State() == cw::WorkerState::WaitBuilding; }, 90));
  rewardWorker->WaitAt(&Fac(1002), worker.Body().Position() + glm::vec3(1, 0, 0));
  EXPECT_EQ(worker.AnimState(), cw::WorkerAnimState::Work);
  ASSERT_TRUE(RunUntil([&] { return Fac(1002).Level() == 1; }, 10));
  EXPECT_EQ(worker.State(), cw::WorkerState::Walk);
  EXPECT_EQ(worker.TargetPos(), worker.OriPos());
  EXPECT_EQ(rewardWorker->State(), cw::WorkerState::Walk);
  EXPECT_EQ(rewardWorker->TargetPos(), cw::WorkerMgr::showPos);
}

TEST_F(SiteTest, ABuildFinishedByARewardSendsItsWorkersHomeEmptyHanded) {
  Start();
  ASSERT_TRUE(Fac(1002).StartBuild(true));
  cw::WorkerAgent& worker = *Workers().Workers().front();
  // Mid-chain: the worker holds metal from the point and walks to the build.
  ASSERT_TRUE(RunUntil([&] {
    const cw::WorkerTask* t = worker.TaskData().WorkerTask;
    return t && t->TargetCount == 2 && worker.State() == cw::WorkerState::Walk;
  }, 30));
  host.RunSeconds(0.3);  // the point's flying units land in the worker's hands
  eng::Node* metal = worker.Body().Package(cw::EnumCurrencyType::Metal, 0);
  ASSERT_TRUE(metal->parent()->activeSelf());
  Fac(1002).RewardComplete();
  EXPECT_EQ(worker.TaskData().WorkerTask, nullptr);
  EXPECT_FALSE(metal->parent()->activeSelf());
  EXPECT_EQ(worker.TargetPos(), worker.OriPos());
  ASSERT_TRUE(RunUntil([&] { return worker.State() == cw::WorkerState::Idle; }, 20));
  EXPECT_NEAR(glm::distance(worker.Body().Position(), worker.OriPos()), 0.0f, 0.5f);
}

}  // namespace
}  // namespace cwtest
