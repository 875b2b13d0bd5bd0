/*
 * Plays the facility side of the economy against a saved store and a recorded message bus.
 * StartBuild queues a facility and opens collecting, GetTask promises units to workers,
 * AddCurrency delivers them, the last delivery starts the timer, and Update ends it and raises the
 * level. Saved values are read when the managers start, so a test that needs a prepared save
 * writes it before StartManagers, while Restart shows what survives. Take also empties the
 * recorder, so a later check sees just what came since.
 */
#include <gtest/gtest.h>

#include "economy/EconomyFixture.hpp"
#include "platform/log/Log.hpp"

namespace cwtest {
namespace {

using V = std::vector<std::string>;

// Production hands over a unit by calling GetProduction, so units tells how many cycles have
// finished for this worker.
class CountingWorker : public cw::IProductionWorker {
 public:
  void GetProduction() override { ++units; }
  int units = 0;
};

class FacilityTest : public EconomyTest {};

TEST_F(FacilityTest, NewGameDefaults) {
  StartManagers();
  EXPECT_EQ(Fac(1000).Level(), 1);
  EXPECT_EQ(Fac(1000).State(), BuildingState::BuildOver);
  EXPECT_EQ(Fac(1002).Level(), 0);
  EXPECT_EQ(Fac(1002).State(), BuildingState::Lock);
  EXPECT_TRUE(Facilities().ScheduleList().empty());
  EXPECT_FALSE(Facilities().IsResearchUnlock());
  EXPECT_FALSE(Facilities().IsCanBuildCar());
  EXPECT_EQ(Facilities().MetalFacility()->ResCount(), 24);
  EXPECT_EQ(Facilities().GlassFacility()->ResCount(), 12);
  EXPECT_EQ(Facilities().GetFacilityDataByProduction(EnumCurrencyType::Glass3), &Fac(1004));
  // A currency that no facility produces gives a null pointer, so callers have to test the result.
  EXPECT_EQ(Facilities().GetFacilityDataByProduction(EnumCurrencyType::None), nullptr);
  // Only the next facility in BuildIndex order may be built; built points wait for research.
  EXPECT_TRUE(Fac(1002).IsCanBuild());
  EXPECT_FALSE(Fac(1003).IsCanBuild());
  // A standing facility can be refused too: 1000 is at level 1, and upgrades wait for the research
  // units.
  EXPECT_FALSE(Fac(1000).IsCanBuild());
  EXPECT_TRUE(Facilities().HasCanBuild());
}

TEST_F(FacilityTest, FirstBuildToLevelOneWithItsQueue) {
  StartManagers();
  BusRecorder bus;
  cw::FacilityData& f = Fac(1002);
  ASSERT_TRUE(f.StartBuild(true));
  EXPECT_EQ(bus.Take(), (V{"BuildFacilityTargetChange(F1002)", "ShowBuildUI(F1002)", "ScheduleChange"}));
  // The state is saved as its number: 1 while units are collected, 2 while the timer runs, 3 once
  // built.
  EXPECT_EQ(SavedInt("FACILITY_STATE_1002"), 1);
  EXPECT_EQ(SavedText("FACILITY_RECORD_LIST"), R"({"target":[1002]})");
  // 1002 is under way, 1003 waits for it and the upgrades wait for research, so nothing is left
  // that may start.
  EXPECT_FALSE(Facilities().HasCanBuild());

  // Metal before glass, never more than asked, research flag carried.
  std::vector<std::pair<EnumCurrencyType, int>> tasks;
  // A call promises at most 4 units and remembers them, so the loop ends although nothing has been
  // delivered. The need of 6 metal and 4 glass splits into 4 metal, the remaining 2 metal, then 4
  // glass; a task does not mix currencies.
  for (cw::BuildTaskData t = f.GetTask(4); !t.IsEmpty(); t = f.GetTask(4)) {
    EXPECT_TRUE(t.IsUseResearch);
    EXPECT_EQ(t.TaskType, cw::WorkerTaskType::BuildFacility);
    tasks.emplace_back(t.CurrencyType, t.BuildCount);
  }
  EXPECT_EQ(tasks, (std::vector<std::pair<EnumCurrencyType, int>>{
                       {EnumCurrencyType::Metal, 4}, {EnumCurrencyType::Metal, 2}, {EnumCurrencyType::Glass, 4}}));
  // Complete means promised here, not delivered: the timer starts only with the last AddCurrency
  // below.
  EXPECT_TRUE(f.IsAllTaskComplete());
  EXPECT_FALSE(Facilities().IsBuilding());
  for (const auto& [type, n] : tasks) f.AddCurrency(type, n);
  // Each count is the delivered total, not the amount added: metal goes to 4, then 4 + 2 = 6. The
  // delivery that fills the last need also sends FacilityBuildStart.
  EXPECT_EQ(bus.Take(), (V{"FacilityCurrencyChange(1002,Metal,4)", "FacilityCurrencyChange(1002,Metal,6)",
                           "FacilityCurrencyChange(1002,Glass,4)", "FacilityBuildStart(F1002)"}));
  EXPECT_EQ(f.State(), BuildingState::WaitBuildOver);
  EXPECT_EQ(SavedInt("FACILITY_STATE_1002"), 2);

  // The timer in 1/64 s frames: a progress message each time 0.1 s has passed, the level in the
  // first frame that reaches 5 s.
  for (int frame = 1; frame < 320; ++frame) Facilities().Update(1.0f / 64.0f);
  // Seven frames are the first to pass 0.1 s (7/64 = 0.109), and the count restarts from zero
  // after each message, so 319 / 7 gives 45. Carrying the remainder over would give 49.
  EXPECT_EQ(bus.Count(SendType::WaitBuildTimeChange), 45u);
  EXPECT_EQ(f.Level(), 0);
  bus.Forget();
  Facilities().Update(1.0f / 64.0f);
  EXPECT_EQ(bus.Take(), (V{"FacilityLevelChange(ResearchUnits)", "FacilityCurrencyChange(1002,Metal,0)",
                           "FacilityCurrencyChange(1002,Glass,0)", "FacilityBuildOver(F1002)",
                           "BuildFacilityTargetChange(F1002)", "ScheduleChange"}));
  EXPECT_EQ(f.Level(), 1);
  EXPECT_EQ(f.State(), BuildingState::BuildOver);
  EXPECT_EQ(Analytics(), V{"CompleteFacility:3:1"});
  EXPECT_TRUE(Facilities().IsResearchUnlock());
  EXPECT_TRUE(Facilities().ScheduleList().empty());
  // The next level is priced: metal 6 + 3, glass 4 + 2.
  EXPECT_EQ(f.GetProgressDes(EnumCurrencyType::Metal), "0/9");
  EXPECT_EQ(f.GetProgressDes(EnumCurrencyType::Glass), "0/6");
  // A currency the facility does not need gives an empty text, not "0/0".
  EXPECT_EQ(f.GetProgressDes(EnumCurrencyType::Paint), "");
  EXPECT_EQ(SavedInt("FACILITY_LEVEL_1002"), 1);
  EXPECT_EQ(SavedInt("FACILITY_STATE_1002"), 3);
  // The delivered counts are saved as 0 with the new level, so a restart does not credit old units
  // to the next upgrade.
  EXPECT_EQ(SavedInt("BuildData_Facility_1002_Metal"), 0);
  EXPECT_EQ(SavedInt("BuildData_Facility_1002_Glass"), 0);
  EXPECT_EQ(SavedText("FACILITY_RECORD_LIST"), R"({"target":[]})");
}

// An upgrade is refused while the facility is too far ahead of the lowest one, whose level
// GetMiniFacilityLevel returns.
TEST_F(FacilityTest, UpgradeBlockedByLevelSpread) {
  StartManagers();
  // No upgrade at all before the research units stand.
  EXPECT_FALSE(Fac(1000).StartBuild(true));
  // The metal point goes from 1 to 3 and the research units from 0 to 2 while the lowest level
  // stays 0, which brings both right up to their limits.
  BuildUp(1002);
  BuildUp(1000);
  BuildUp(1000);
  BuildUp(1002);
  ASSERT_EQ(Fac(1000).Level(), 3);
  ASSERT_EQ(Fac(1002).Level(), 2);
  // 1003..1005 are still at level 0: the metal point may not pass 3, the research units not 2.
  BusRecorder bus;
  EXPECT_FALSE(Fac(1000).StartBuild(true));
  EXPECT_FALSE(Fac(1002).StartBuild(true));
  EXPECT_TRUE(bus.Take().empty());
  EXPECT_EQ(Fac(1000).State(), BuildingState::BuildOver);
  EXPECT_EQ(SavedInt("FACILITY_STATE_1000"), 3);
  EXPECT_TRUE(Facilities().ScheduleList().empty());
  EXPECT_TRUE(Fac(1001).IsCanBuild());

  BuildUp(1003);
  BuildUp(1004);
  // 1005 is still at 0, so the lowest level has not moved and the metal point stays blocked at 3.
  EXPECT_FALSE(Fac(1000).IsCanBuild());
  BuildUp(1005);
  EXPECT_EQ(Facilities().GetMiniFacilityLevel(), 1);
  EXPECT_TRUE(Fac(1000).IsCanBuild());
  EXPECT_TRUE(Fac(1002).IsCanBuild());
}

TEST_F(FacilityTest, CarButtonAppearsWhenBothDevicesStandAfterResearch) {
  StartManagers();
  BuildUp(1002);
  BuildUp(1003);
  // The device 1003 is not enough by itself: car building opens once 1004 stands as well.
  EXPECT_FALSE(Facilities().IsCanBuildCar());
  BuildUp(1004);
  EXPECT_TRUE(Facilities().IsCanBuildCar());
}

TEST_F(FacilityTest, RewardedCompletionSkipsTheTimer) {
  StartManagers();
  cw::FacilityData& f = Fac(1002);
  ASSERT_TRUE(f.StartBuild(true));
  const cw::BuildTaskData t = f.GetTask(2);
  // Two of the six metal are delivered before the recorder exists, so the list below begins with
  // the count going from 2 to 6.
  f.AddCurrency(t.CurrencyType, t.BuildCount);
  BusRecorder bus;
  Facilities().CompleteCurFacility();
  // The missing units are filled in first, then the same finishing messages follow as after the
  // timer. FacilityBuildStart is absent because the timer stage is skipped, and RewardComplete
  // comes last, once level and queue are settled.
  EXPECT_EQ(bus.Take(), (V{"FacilityCurrencyChange(1002,Metal,6)", "FacilityCurrencyChange(1002,Glass,4)",
                           "FacilityLevelChange(ResearchUnits)", "FacilityCurrencyChange(1002,Metal,0)",
                           "FacilityCurrencyChange(1002,Glass,0)", "FacilityBuildOver(F1002)",
                           "BuildFacilityTargetChange(F1002)", "ScheduleChange", "RewardComplete(BuildFacility,1002)"}));
  EXPECT_EQ(f.Level(), 1);
  EXPECT_EQ(SavedInt("FACILITY_LEVEL_1002"), 1);
  // The worker still carrying the promised metal arrives after the build: dropped silently.
  f.AddCurrency(t.CurrencyType, t.BuildCount);
  EXPECT_TRUE(bus.Take().empty());
  EXPECT_EQ(SavedInt("BuildData_Facility_1002_Metal"), 0);
}

TEST_F(FacilityTest, RestartDuringTheConstructionTimer) {
  StartManagers();
  cw::FacilityData& before = Fac(1002);
  ASSERT_TRUE(before.StartBuild(true));
  DeliverAll(before);
  RunFor(3.0f);
  Restart();
  cw::FacilityData& f = Fac(1002);
  EXPECT_EQ(f.State(), BuildingState::WaitBuildOver);
  // The elapsed time does not survive a restart: the 3 s already run are lost and the full 5 s
  // begin again. 4.9 s is still short; 0.2 s more makes 5.1 s.
  EXPECT_EQ(f.CurBuildTime(), 0.0f);
  EXPECT_EQ(f.GetProgressDes(EnumCurrencyType::Metal), "6/6");
  RunFor(4.9f);
  EXPECT_EQ(f.Level(), 0);
  RunFor(0.2f);
  EXPECT_EQ(f.Level(), 1);
  EXPECT_TRUE(Facilities().ScheduleList().empty());
}

TEST_F(FacilityTest, ARestartBetweenTheLastCountAndTheStateChangeStartsTheTimer) {
  // This is a save written after the last unit was counted but before the state became 2: still
  // collecting, with the full 6 metal and 4 glass. No further delivery would come to start the
  // timer, so loading has to do it.
  cw::LocalSave::SetInt("FACILITY_STATE_1002", 1);
  cw::LocalSave::SetInt("BuildData_Facility_1002_Metal", 6);
  cw::LocalSave::SetInt("BuildData_Facility_1002_Glass", 4);
  cw::LocalSave::SetList<int>("FACILITY_RECORD_LIST", {1002});
  StartManagers();
  EXPECT_EQ(Fac(1002).State(), BuildingState::WaitBuildOver);
  RunFor(5.1f);
  EXPECT_EQ(Fac(1002).Level(), 1);
  EXPECT_EQ(SavedText("FACILITY_RECORD_LIST"), R"({"target":[]})");
}

TEST_F(FacilityTest, RestartWithTwoQueuedBuildsKeepsTheirOrder) {
  StartManagers();
  BuildUp(1002);
  BuildUp(1003);
  cw::FacilityData& device = Fac(1004);
  ASSERT_TRUE(device.StartBuild(true));
  device.AddCurrency(EnumCurrencyType::Metal, 3);
  // The second slot is granted by an advertisement; the research units keep their state.
  ASSERT_FALSE(Fac(1002).StartBuild(true));
  // AddSchedule queues 1002 although StartBuild has just refused it, so it waits in the second
  // slot in state BuildOver.
  Facilities().AddSchedule(&Fac(1002));
  EXPECT_TRUE(Facilities().IsScheduleMax());
  EXPECT_FALSE(Facilities().HasCanBuild());
  // Written at once, before any save request.
  EXPECT_EQ(SavedText("FACILITY_RECORD_LIST"), R"({"target":[1004,1002]})");
  cw::Send::SendMsg(SendType::TrySaveData);
  EXPECT_EQ(SavedText("FACILITY_RECORD_LIST"), R"({"target":[1004,1002]})");

  Restart();
  // The saved order is kept, 1004 first, although 1002 comes earlier in the table, and loading
  // does not start the waiting entry.
  ASSERT_EQ(Facilities().ScheduleList(), (std::vector<cw::FacilityData*>{&Fac(1004), &Fac(1002)}));
  EXPECT_EQ(Fac(1004).State(), BuildingState::Building);
  EXPECT_EQ(Fac(1002).State(), BuildingState::BuildOver);
  EXPECT_EQ(Fac(1004).GetProgressDes(EnumCurrencyType::Metal), "3/5");
  // The units promised before the kill are handed out again.
  EXPECT_EQ(Fac(1004).GetTask(9).BuildCount, 2);

  BusRecorder bus;
  Fac(1004).AddCurrency(EnumCurrencyType::Metal, 2);
  Fac(1004).AddCurrency(EnumCurrencyType::Glass, 3);
  RunFor(5.1f);
  // Finishing the first entry starts the next: the two messages for F1002 come from the queue
  // moving on, and one ScheduleChange covers both steps.
  EXPECT_EQ(bus.TakeWithout({SendType::WaitBuildTimeChange, SendType::FacilityCurrencyChange}),
            (V{"FacilityBuildStart(F1004)", "FacilityLevelChange(Glass3Device)", "FacilityBuildOver(F1004)",
               "BuildFacilityTargetChange(F1004)", "BuildFacilityTargetChange(F1002)", "ShowBuildUI(F1002)", "ScheduleChange"}));
  EXPECT_EQ(Facilities().ScheduleList(), std::vector<cw::FacilityData*>{&Fac(1002)});
  EXPECT_EQ(Fac(1002).State(), BuildingState::Building);
  EXPECT_EQ(SavedText("FACILITY_RECORD_LIST"), R"({"target":[1002]})");
  EXPECT_TRUE(Facilities().IsCanBuildCar());
}

TEST_F(FacilityTest, ADirectStartOnceEveryUnitIsPromised) {
  StartManagers();
  BuildUp(1002);
  ASSERT_TRUE(Fac(1003).StartBuild(true));
  // While the device has units to hand out nothing else starts, and a full queue refuses more.
  EXPECT_FALSE(Fac(1000).StartBuild(true));
  // Promises every unit but delivers none: 1003 stays in Building with nothing left to hand out,
  // so a second facility may start.
  while (!Fac(1003).GetTask(2).IsEmpty()) {
  }
  EXPECT_TRUE(Fac(1000).StartBuild(true));
  EXPECT_EQ(Facilities().GetAnyBuildingFacility(), &Fac(1000));
  EXPECT_EQ(Facilities().ScheduleList(), (std::vector<cw::FacilityData*>{&Fac(1003), &Fac(1000)}));
  // Two in Building: the reward finishes the first in table order, units left or not.
  Facilities().CompleteCurFacility();
  // The queue has 1003 first, yet 1000 is the one that rises, from level 1 to 2.
  EXPECT_EQ(Fac(1000).Level(), 2);
  EXPECT_EQ(Fac(1003).State(), BuildingState::Building);
}

TEST_F(FacilityTest, ProductionCycleEndsWhenTimeExceedsCreateTime) {
  StartManagers();
  BuildUp(1002);
  BuildUp(1003);
  cw::FacilityData& device = Fac(1003);  // CreateTime 2 at level 1
  CountingWorker worker;
  std::vector<int> order;
  // Notes the worker's units at the moment the listener runs, or -1 for a different worker, so a 1
  // proves both order and identity.
  device.EndProductEvent.Add([&](cw::IProductionWorker* w) { order.push_back(w == &worker ? worker.units : -1); });
  ASSERT_TRUE(device.TryPutRawMaterial(&worker));
  EXPECT_FALSE(device.TryPutRawMaterial(&worker));
  // Four steps reach 2.0 s, which only equals CreateTime; the fifth makes 2.5 s and ends the
  // cycle.
  for (int i = 0; i < 4; ++i) device.Update(0.5f);
  EXPECT_TRUE(device.IsProduction());
  device.Update(0.5f);
  EXPECT_FALSE(device.IsProduction());
  EXPECT_EQ(order, std::vector<int>{1});  // the unit is handed over before the listeners run
  EXPECT_FALSE(Fac(1004).TryPutRawMaterial(&worker));
}

TEST_F(FacilityTest, ResourcePointStockAndRefill) {
  StartManagers();
  cw::FacilityPointData& metal = *Facilities().MetalFacility();
  CountingWorker worker;
  BusRecorder bus;
  std::vector<std::string> order;
  // Both listeners note the stock they see: EndProductEvent runs before the unit is taken off,
  // ProductionMinusEvent after.
  metal.EndProductEvent.Add([&](cw::IProductionWorker*) { order.push_back("end@" + std::to_string(metal.ResCount())); });
  metal.ProductionMinusEvent.Add([&] { order.push_back("minus@" + std::to_string(metal.ResCount())); });
  metal.SetResCount(1);
  bus.Forget();
  ASSERT_TRUE(metal.TryPutRawMaterial(&worker));
  RunFor(1.1f);
  EXPECT_EQ(order, (V{"end@1", "minus@0"}));
  EXPECT_EQ(bus.Take(), V{"FacilityResCountChange(0)"});
  EXPECT_EQ(SavedInt("FACILITY_RES_POINT_COUNT_1000"), 0);
  // Empty: the next worker is accepted but waits for the truck.
  ASSERT_TRUE(metal.TryPutRawMaterial(&worker));
  // 1.1 s was enough for a cycle before, so only the empty stock holds the worker back. After the
  // refill it is served without a second TryPutRawMaterial.
  RunFor(3.0f);
  EXPECT_EQ(worker.units, 1);
  metal.ResetCount();
  EXPECT_EQ(metal.ResCount(), 24);
  RunFor(1.1f);
  EXPECT_EQ(worker.units, 2);
  metal.SetResCount(-3);
  EXPECT_EQ(metal.ResCount(), 0);
  EXPECT_EQ(bus.Take().back(), "FacilityResCountChange(0)");
}

TEST_F(FacilityTest, NumbersByLevel) {
  struct Case {
    FacilityType point;
    int level;
    int maxRes, refill;
    float speed, truck;
  };
  // These rows follow speed = 1 + 0.2 * (level - 1) and truck time = 5 / (1 + 0.3 * (level - 1));
  // glass at level 3 gives 1.4 and 5 / 1.6 = 3.125. The refill is the level 1 stock times the
  // level, but at least that stock, so metal at level 4 gets 96, above its MaxResCount of 48.
  const Case cases[] = {
      {FacilityType::MetalPoint, 0, 24, 24, 0.8f, 5.0f / 0.7f}, {FacilityType::MetalPoint, 1, 24, 24, 1.0f, 5.0f},
      {FacilityType::MetalPoint, 2, 48, 48, 1.2f, 5.0f / 1.3f}, {FacilityType::MetalPoint, 4, 48, 96, 1.6f, 5.0f / 1.9f},
      {FacilityType::GlassPoint, 1, 12, 12, 1.0f, 5.0f},        {FacilityType::GlassPoint, 3, 24, 36, 1.4f, 3.125f},
  };
  for (const Case& c : cases) {
    cw::ResetWorld();
    InstallTables(DefaultFacilities(), DefaultParts());
    const int index = c.point == FacilityType::MetalPoint ? 1000 : 1001;
    cw::LocalSave::SetInt("FACILITY_LEVEL_" + std::to_string(index), c.level);
    StartManagers();
    auto& p = static_cast<cw::FacilityPointData&>(Fac(index));
    EXPECT_EQ(p.MaxResCount(), c.maxRes) << index << " level " << c.level;
    EXPECT_EQ(p.ResCount(), c.maxRes);
    p.ResetCount();
    EXPECT_EQ(p.ResCount(), c.refill);
    EXPECT_FLOAT_EQ(p.CreateSpeed(), c.speed);
    EXPECT_FLOAT_EQ(p.GetTransportMoveTime(), c.truck);
  }
  // A reward may overfill: one announcement with the new stock.
  BusRecorder bus;
  Facilities().GlassFacility()->SetResCount(5);
  // The world of the last row is still in place: glass at level 3 has a MaxResCount of 24, yet 5 +
  // 100 is kept as 105.
  Facilities().GlassFacility()->AddCount(100);
  EXPECT_EQ(bus.Take(), (V{"FacilityResCountChange(5)", "FacilityResCountChange(105)"}));
}

// The truck's refill fills up to the full stock; what was granted while it was out stays (a
// resource package's 46 metal used to become 24).
TEST_F(FacilityTest, ARefillNeverLowersTheStock) {
  struct Case {
    int before;       // stock when the truck left
    int grantedMeanwhile;
    int after;        // stock once the truck has unloaded
  };
  // The result is the larger of the full stock, 24 at level 1, and what is there: 0 + 46 stays 46,
  // while 5 rises to 24, not 29.
  const Case cases[] = {{0, 0, 24}, {0, 46, 46}, {5, 0, 24}, {0, 24, 24}, {3, 100, 103}};
  StartManagers();
  cw::FacilityPointData& metal = *Facilities().MetalFacility();
  for (const Case& c : cases) {
    metal.SetResCount(c.before);
    if (c.grantedMeanwhile) metal.AddCount(c.grantedMeanwhile);
    metal.ResetCount();
    EXPECT_EQ(metal.ResCount(), c.after) << c.before << " + " << c.grantedMeanwhile;
    EXPECT_EQ(SavedInt("FACILITY_RES_POINT_COUNT_1000"), c.after);
  }
}

TEST_F(FacilityTest, SavedValuesOutsideTheirRangeAreBroughtBack) {
  struct Case {
    std::string key;
    int stored;
    int level1002, state1002, metal1002, stock1000;
  };
  // One value is damaged per row and the others keep their defaults. Level goes to the nearer end
  // of 0 to 5, metal down to the need of 6 and stock up to 0, but the unknown state 7 becomes 0
  // (Lock), not the nearest valid state.
  const Case cases[] = {
      {"FACILITY_LEVEL_1002", -2, 0, 0, 0, 24},
      {"FACILITY_LEVEL_1002", 9, 5, 0, 0, 24},
      {"FACILITY_STATE_1002", 7, 0, 0, 0, 24},
      {"BuildData_Facility_1002_Metal", 50, 0, 0, 6, 24},
      {"FACILITY_RES_POINT_COUNT_1000", -4, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    cw::ResetWorld();
    InstallTables(DefaultFacilities(), DefaultParts());
    cw::LocalSave::SetInt(c.key, c.stored);
    // The capture starts before the managers because the values are mended and reported while they
    // load.
    eng::log::LogCapture log;
    StartManagers();
    EXPECT_EQ(log.Messages(eng::log::Level::Error).size(), 1u) << c.key << "=" << c.stored;
    EXPECT_EQ(Fac(1002).Level(), c.level1002) << c.key;
    EXPECT_EQ(static_cast<int>(Fac(1002).State()), c.state1002) << c.key;
    EXPECT_EQ(Fac(1002).BuildDataDic().Find(EnumCurrencyType::Metal)->BuildCount(), c.metal1002) << c.key;
    EXPECT_EQ(Facilities().MetalFacility()->ResCount(), c.stock1000) << c.key;
  }
}

}  // namespace
}  // namespace cwtest
