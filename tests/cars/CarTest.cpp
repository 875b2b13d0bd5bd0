/*
 * Follows the car through its life on top of the economy fixture: parts are started, supplied with
 * material, completed and queued, and a finished car is parked so that the next one begins at a
 * higher price. Calls go straight to the parts and managers or over the message bus, and the tests
 * look at object state, the order of bus messages and the saved keys. Saved keys link one start of
 * the managers to the next, so several tests write them directly and then start or restart. One
 * part is under way at a time, and one more can be reserved behind it.
 */
#include <gtest/gtest.h>

#include "economy/EconomyFixture.hpp"
#include "platform/log/Log.hpp"

namespace cwtest {
namespace {

using V = std::vector<std::string>;

class CarTest : public EconomyTest {
 protected:
  /// Every facility built once, as saved state, so each part's producers stand.
  void StartWithFacilitiesBuilt() {
    // Level 1 with state 3 is what a facility built once leaves in the store. The values go in
    // before StartManagers because the managers take their starting state from the store. A test
    // that needs another car level sets it before calling this helper for the same reason.
    for (const FacilityRow& r : DefaultFacilities()) {
      cw::LocalSave::SetInt("FACILITY_LEVEL_" + std::to_string(r.index), 1);
      cw::LocalSave::SetInt("FACILITY_STATE_" + std::to_string(r.index), 3);
    }
    StartManagers();
  }
  /// Delivers the rest of `part` unit by unit.
  static void FillPart(cw::CarPartData& part) { DeliverAll(part, 1); }
};

TEST_F(CarTest, FirstStart) {
  StartManagers();
  EXPECT_EQ(Cars().CarLevelKey(), 1);
  // The level goes up with each parked car, while the real level is the model number derived from
  // it. Both are 1 for the first car.
  EXPECT_EQ(Cars().GetRealCarLevel(), 1);
  EXPECT_EQ(Cars().GetBuildAllProgress(), 0.0f);
  EXPECT_TRUE(Cars().ScheduleList().empty());
  for (cw::CarPartData* p : Cars().CarPartDataList()) EXPECT_EQ(p->State(), BuildingState::Lock);
  // 1001 needs the two points (built from the start); 1002 needs the metal-piece device.
  EXPECT_TRUE(Part(1001).IsCanBuild());
  EXPECT_FALSE(Part(1002).IsFacReady());
  EXPECT_FALSE(Part(1002).IsCanBuild());
  EXPECT_TRUE(Cars().HasCanBuild());
  // The icon follows the model: Zadazi1003 here, Zadazi2003 for the same part once the car is at
  // level 2.
  EXPECT_EQ(Part(1003).GetIconName(), "Zadazi1003");
}

// Workers fetch facility material first: a part under way waits for the facility collecting,
// until that facility's last units are promised or the part's own units all are.
TEST_F(CarTest, APartWaitsBehindTheFacilityWhoseMaterialTheCrewFetchesFirst) {
  struct Case {
    const char* name;
    bool facilityBuilding, facilityAllPromised, partAllPromised, partStarted;
    bool waits;
  };
  // The first case is the one that waits. Each of the others changes a single condition of it, and
  // that change alone must lift the wait.
  const Case cases[] = {
      {"facility collecting", true, false, false, true, true},
      {"no facility under construction", false, false, false, true, false},
      {"every facility unit promised", true, true, false, true, false},
      {"every part unit promised", true, false, true, true, false},
      {"part not started", true, false, false, false, false},
  };
  // Asking for a task reserves its units, so the call in the loop condition does all the work and
  // the body stays empty. Units go two at a time until a task comes back with a count of 0.
  const auto promiseAll = [](auto& build) {
    while (build.GetTask(2).BuildCount > 0) {
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Started builds and promised units would carry over into the next case, so each one gets a
    // new world, tables and managers.
    cw::ResetWorld();
    InstallTables(DefaultFacilities(), DefaultParts());
    StartWithFacilitiesBuilt();
    if (c.partStarted) {
      ASSERT_TRUE(Part(1001).StartBuild(true));
    }
    // Promising is not delivering: the part keeps its state and has received nothing, yet no
    // worker has to be sent for it any more.
    if (c.partAllPromised) promiseAll(Part(1001));
    if (c.facilityBuilding) {
      ASSERT_TRUE(Fac(1000).StartBuild(true));
    }
    if (c.facilityAllPromised) promiseAll(Fac(1000));
    // The answer is the very facility the part waits for, or null when its own material may be
    // fetched now.
    EXPECT_EQ(cw::CarMgr::FacilityAheadOf(Part(1001)), c.waits ? &Fac(1000) : nullptr);
  }
}

TEST_F(CarTest, ModelNumberRule) {
  // Two models take turns: odd levels give 1 and even levels give 2, at level 101 just as at level
  // 1.
  const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {3, 1}, {4, 2}, {5, 1}, {6, 2}, {101, 1}};
  for (const auto& [level, model] : cases) EXPECT_EQ(cw::CarMgr::RealCarLevelOf(level), model) << level;
}

TEST_F(CarTest, LastDeliveryStartsTheReservedPart) {
  StartWithFacilitiesBuilt();
  // Recording begins after the managers have started, which keeps their start-up messages out.
  // Take hands over what was recorded and empties the recorder, so each comparison covers what
  // happened since the one before.
  BusRecorder bus;
  ASSERT_TRUE(Part(1001).StartBuild(true));
  EXPECT_EQ(bus.Take(), (V{"BuildCarTargetChange(P1001)", "ScheduleChange"}));
  // While 1001 is under way, 1002 can only be reserved.
  EXPECT_FALSE(Part(1002).StartBuild(true));
  // IsCanBuild stays true although StartBuild has just refused the part, so it does not promise
  // that a start will succeed. IsPreInBuilding is what tells that another part is in the way.
  EXPECT_TRUE(Part(1002).IsCanBuild());
  EXPECT_TRUE(Part(1002).IsPreInBuilding());
  Cars().AddSchedule(&Part(1002));
  EXPECT_TRUE(Cars().IsScheduleMax());
  // The part under way and the reserved one fill the queue, so nothing more is on offer even
  // though 1002 by itself still counts as buildable.
  EXPECT_FALSE(Cars().HasCanBuild());
  EXPECT_EQ(SavedText("CAR_RECORD_LIST"), R"({"target":[1001,1002]})");

  // Glass first (row order), then metal; a task never mixes materials.
  EXPECT_EQ(Part(1001).GetTask(3), (cw::BuildTaskData{1001, EnumCurrencyType::Glass, 2, cw::WorkerTaskType::BuildCar, false}));
  // The part costs 2 glass and 3 metal. The call above had room for 3 units but stopped at the 2
  // glass, and this one takes all 3 metal, which leaves nothing to promise.
  EXPECT_EQ(Part(1001).GetTask(3), (cw::BuildTaskData{1001, EnumCurrencyType::Metal, 3, cw::WorkerTaskType::BuildCar, false}));
  eng::log::LogCapture log;
  // Running out of units is an ordinary answer, so the empty task must come without a log entry.
  EXPECT_TRUE(Part(1001).GetTask(3).IsEmpty());
  EXPECT_TRUE(log.Entries().empty());
  EXPECT_TRUE(Cars().IsBuildingCar());
  // The part is still being built, but its units are all promised. This lookup finds a part that
  // still has units to hand out, so it returns null while IsBuildingCar is true.
  EXPECT_EQ(Cars().GetAnyBuildingCarPart(), nullptr);

  Part(1001).AddCurrency(EnumCurrencyType::Glass, 2);
  Part(1001).AddCurrency(EnumCurrencyType::Metal, 2);
  // One metal is still missing here. Dropping the earlier messages leaves the recorder with just
  // those of the delivery that completes the part.
  bus.Forget();
  Part(1001).AddCurrency(EnumCurrencyType::Metal, 1);
  // The order matters to listeners: the new count comes first, then the completion of 1001, then
  // the start of 1002, and the changed queue is announced after both parts have their new state.
  EXPECT_EQ(bus.Take(), (V{"AirpartDataCountChange(1001,Metal,3)", "AirPartComplete", "BuildCarTargetChange(P1001)",
                           "BuildCarTargetChange(P1002)", "FreshLiftStep", "ScheduleChange", "CarDataCountChange"}));
  EXPECT_EQ(Part(1001).State(), BuildingState::BuildOver);
  EXPECT_EQ(Part(1002).State(), BuildingState::Building);
  EXPECT_EQ(Cars().ScheduleList(), std::vector<cw::CarPartData*>{&Part(1002)});
  EXPECT_EQ(SavedInt("CAR_PART_STATE_1001"), 3);
  EXPECT_EQ(SavedInt("CAR_PART_STATE_1002"), 1);
  EXPECT_EQ(SavedInt("Car_BuildData_CarPart_1001_Metal"), 3);
  EXPECT_EQ(SavedText("CAR_RECORD_LIST"), R"({"target":[1002]})");
  // Each of the three parts weighs one third. 1001 is complete and 1002 has received nothing yet.
  EXPECT_FLOAT_EQ(Cars().GetBuildAllProgress(), 1.0f / 3.0f);

  // A material the part does not need: logged, nothing sent.
  Part(1002).AddCurrency(EnumCurrencyType::Paint, 1);
  EXPECT_TRUE(log.Contains("BuildDataDic not contains Key Paint"));
  EXPECT_TRUE(bus.Take().empty());
}

TEST_F(CarTest, RestartWithTheQueueSavedAtCompletion) {
  // What the store holds when the app dies right after 1001's completion saved the queue.
  StartWithFacilitiesBuilt();
  cw::LocalSave::SetInt("CAR_PART_STATE_1001", 3);
  cw::LocalSave::SetInt("Car_BuildData_CarPart_1001_Glass", 2);
  cw::LocalSave::SetInt("Car_BuildData_CarPart_1001_Metal", 3);
  cw::LocalSave::SetInt("CAR_PART_STATE_1002", 1);
  cw::LocalSave::SetInt("Car_BuildData_CarPart_1002_MetalPiece", 1);
  cw::LocalSave::SetList<int>("CAR_RECORD_LIST", {1001, 1002});
  Restart();
  // The saved queue still names 1001, but its saved state is finished, so loading must drop it and
  // keep 1002 at the front.
  EXPECT_EQ(Cars().ScheduleList(), std::vector<cw::CarPartData*>{&Part(1002)});
  EXPECT_EQ(Part(1002).State(), BuildingState::Building);
  EXPECT_EQ(Part(1002).GetProgressDes(EnumCurrencyType::MetalPiece), "1/2");
  EXPECT_EQ(Cars().GetAnyBuildingCarPart(), &Part(1002));
  // 1002 has 1 of its 2 units, half of its third, so the car stands at 1/3 + 1/6 = 1/2.
  EXPECT_FLOAT_EQ(Cars().GetBuildAllProgress(), 1.0f / 3.0f + 0.5f / 3.0f);
  FillPart(Part(1002));
  EXPECT_EQ(Part(1002).State(), BuildingState::BuildOver);
  EXPECT_EQ(SavedText("CAR_RECORD_LIST"), R"({"target":[]})");
}

TEST_F(CarTest, ARestartBetweenTheLastCountAndTheCompletionFinishesThePart) {
  StartWithFacilitiesBuilt();
  // State 1 together with full counts (2 of 2 glass, 3 of 3 metal) is a part that got its last
  // unit but was never marked complete. No further delivery would arrive for it, so loading has to
  // finish it, and with it start 1002, for which no building state was saved.
  cw::LocalSave::SetInt("CAR_PART_STATE_1001", 1);
  cw::LocalSave::SetInt("Car_BuildData_CarPart_1001_Glass", 2);
  cw::LocalSave::SetInt("Car_BuildData_CarPart_1001_Metal", 3);
  cw::LocalSave::SetList<int>("CAR_RECORD_LIST", {1001, 1002});
  Restart();
  EXPECT_EQ(Part(1001).State(), BuildingState::BuildOver);
  EXPECT_EQ(Part(1002).State(), BuildingState::Building);
  EXPECT_EQ(SavedText("CAR_RECORD_LIST"), R"({"target":[1002]})");
}

TEST_F(CarTest, LastPartAndLeavingTheShowcase) {
  StartWithFacilitiesBuilt();
  // The parts are finished one after the other, because a part cannot start while another is under
  // way.
  for (int id : {1001, 1002}) {
    ASSERT_TRUE(Part(id).StartBuild(true));
    FillPart(Part(id));
  }
  ASSERT_TRUE(Part(1003).StartBuild(true));
  Part(1003).AddCurrency(EnumCurrencyType::Glass3, 2);
  BusRecorder bus;
  eng::log::LogCapture log;
  Part(1003).AddCurrency(EnumCurrencyType::Metal, 1);
  // Nothing is reserved behind the last part, so the second target change and FreshLiftStep, seen
  // when 1002 followed 1001, are absent.
  EXPECT_EQ(bus.Take(), (V{"AirpartDataCountChange(1003,Metal,1)", "AirPartComplete", "BuildCarTargetChange(P1003)",
                           "ScheduleChange", "CarDataCountChange"}));
  // No showcase window in this world: the window manager reports it, nothing breaks.
  EXPECT_TRUE(log.Contains("open window fail window is null GameOverWindow"));
  const V events = Analytics();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "CompleteZadazi:1");
  EXPECT_FLOAT_EQ(Cars().GetBuildAllProgress(), 1.0f);

  // Parking the finished car is what moves the level on and resets the parts; completing the last
  // part alone does not.
  cw::Send::SendMsg(SendType::TryMoveCarToPark, {cw::MsgArg::Int(1)});
  const V sent = bus.Take();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), "MoveCarToParking(1,1)");
  EXPECT_EQ(Cars().CarLevelKey(), 2);
  EXPECT_EQ(SavedInt("CAR_LEVEL_KEY"), 2);
  EXPECT_EQ(Cars().GetRealCarLevel(), 2);
  EXPECT_TRUE(Cars().ScheduleList().empty());
  EXPECT_EQ(SavedText("CAR_RECORD_LIST"), R"({"target":[]})");
  // Every part back to Lock at the level-2 price: 1.5 times the base, rounded down.
  const std::vector<std::tuple<int, EnumCurrencyType, std::string>> prices = {
      {1001, EnumCurrencyType::Glass, "0/3"},      {1001, EnumCurrencyType::Metal, "0/4"}, {1002, EnumCurrencyType::MetalPiece, "0/3"},
      {1003, EnumCurrencyType::Glass3, "0/3"},     {1003, EnumCurrencyType::Metal, "0/1"},
  };
  // With the base costs this gives 2 to 3, 3 to 4 (from 4.5) and 1 to 1 (from 1.5). The saved
  // state and counts must return to 0 as well, or a restart would bring back the progress of the
  // parked car.
  for (const auto& [id, material, text] : prices) {
    EXPECT_EQ(Part(id).State(), BuildingState::Lock) << id;
    EXPECT_EQ(SavedInt("CAR_PART_STATE_" + std::to_string(id)), 0) << id;
    EXPECT_EQ(Part(id).GetProgressDes(material), text) << id;
    EXPECT_EQ(SavedInt("Car_BuildData_CarPart_" + std::to_string(id) + "_" + std::string(cw::EnumName(material))), 0);
  }
  EXPECT_EQ(Part(1003).GetIconName(), "Zadazi2003");
  EXPECT_EQ(Cars().GetBuildAllProgress(), 0.0f);
}

TEST_F(CarTest, RewardedCompletionOfTheBuildingPart) {
  StartWithFacilitiesBuilt();
  ASSERT_TRUE(Part(1001).StartBuild(true));
  // Two units are promised to a worker before the reward arrives. The reward must still fill the
  // part completely, promised units included.
  Part(1001).GetTask(2);
  BusRecorder bus;
  Cars().CompleteCurCarPart();
  // The reward goes through the same completion as a delivery but ends with RewardComplete, which
  // names the kind of build and the part.
  EXPECT_EQ(bus.Take(), (V{"AirpartDataCountChange(1001,Glass,2)", "AirpartDataCountChange(1001,Metal,3)", "AirPartComplete",
                           "BuildCarTargetChange(P1001)", "ScheduleChange", "RewardComplete(BuildCar,1001)"}));
  EXPECT_EQ(Part(1001).State(), BuildingState::BuildOver);
  EXPECT_TRUE(Part(1001).IsAllTaskComplete());
  // Nothing building: the reward does nothing.
  Cars().CompleteCurCarPart();
  EXPECT_TRUE(bus.Take().empty());
}

TEST_F(CarTest, CheatResetBringsTheCarBackToLevelOne) {
  cw::LocalSave::SetInt("CAR_LEVEL_KEY", 3);
  StartWithFacilitiesBuilt();
  // Level 3 costs twice the base, so the 3 metal of part 1001 become 6. After the reset the same
  // part must ask for 3 again.
  EXPECT_EQ(Part(1001).GetProgressDes(EnumCurrencyType::Metal), "0/6");
  ASSERT_TRUE(Part(1001).StartBuild(true));
  FillPart(Part(1001));
  cw::Send::SendMsg(SendType::CheatResetCar);
  EXPECT_EQ(SavedInt("CAR_LEVEL_KEY"), 1);
  EXPECT_EQ(Part(1001).State(), BuildingState::Lock);
  EXPECT_EQ(Part(1001).GetProgressDes(EnumCurrencyType::Metal), "0/3");
}

TEST_F(CarTest, AWholeCarFromLevelOneToThreeByDeliveriesAlone) {
  StartManagers();
  // Build the site to what the car needs, through deliveries and the timer only.
  for (int index : {1002, 1003, 1004}) BuildUp(index);
  ASSERT_TRUE(Facilities().IsCanBuildCar());
  // Levels 1 and 2 are built and parked in turn, so the loop leaves the car at level 3 with
  // nothing started.
  for (int level = 1; level <= 2; ++level) {
    ASSERT_EQ(Cars().CarLevelKey(), level);
    for (cw::CarPartData* part : Cars().CarPartDataList()) {
      ASSERT_TRUE(part->StartBuild(true)) << part->CarIndex();
      FillPart(*part);
      ASSERT_EQ(part->State(), BuildingState::BuildOver);
    }
    // The message carries the model number, not the level; for levels 1 and 2 the two happen to be
    // equal.
    cw::Send::SendMsg(SendType::TryMoveCarToPark, {cw::MsgArg::Int(cw::CarMgr::RealCarLevelOf(level))});
  }
  // The save request comes before the store is read, so that state still waiting to be written is
  // included.
  cw::Send::SendMsg(SendType::TrySaveData);

  // This is the complete store, compared in order and entry by entry, so a key that the game newly
  // saves along this path has to be added here. The material counts are 0 again because a finished
  // build does not keep them.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"BuildData_Facility_1000_Glass", "0"}, {"BuildData_Facility_1000_Metal", "0"},
      {"BuildData_Facility_1001_Glass", "0"}, {"BuildData_Facility_1001_Metal", "0"},
      {"BuildData_Facility_1002_Glass", "0"}, {"BuildData_Facility_1002_Metal", "0"},
      {"BuildData_Facility_1003_Glass", "0"}, {"BuildData_Facility_1003_Metal", "0"},
      {"BuildData_Facility_1004_Glass", "0"}, {"BuildData_Facility_1004_Metal", "0"},
      {"BuildData_Facility_1005_Glass", "0"}, {"BuildData_Facility_1005_Metal", "0"},
      // The last finished car whose completion analytics has counted.
      {"CAR_COMPLETE_REPORTED", "2"},
      {"CAR_LEVEL_KEY", "3"},
      {"CAR_PART_STATE_1001", "0"}, {"CAR_PART_STATE_1002", "0"}, {"CAR_PART_STATE_1003", "0"},
      {"CAR_RECORD_LIST", R"({"target":[]})"},
      {"Car_BuildData_CarPart_1001_Glass", "0"}, {"Car_BuildData_CarPart_1001_Metal", "0"},
      {"Car_BuildData_CarPart_1002_MetalPiece", "0"},
      {"Car_BuildData_CarPart_1003_Glass3", "0"}, {"Car_BuildData_CarPart_1003_Metal", "0"},
      {"FACILITY_LEVEL_1002", "1"}, {"FACILITY_LEVEL_1003", "1"}, {"FACILITY_LEVEL_1004", "1"},
      {"FACILITY_RECORD_LIST", R"({"target":[]})"},
      {"FACILITY_STATE_1002", "3"}, {"FACILITY_STATE_1003", "3"}, {"FACILITY_STATE_1004", "3"},
  };
  std::vector<std::pair<std::string, std::string>> actual;
  // Numbers are turned into text so that one table can hold both kinds of value.
  for (const auto& [key, value] : cw::LocalSave::Entries())
    actual.emplace_back(key, value.kind == cw::LocalSave::Kind::Text ? value.s : std::to_string(value.i));
  EXPECT_EQ(actual, expected);
  // The third car is priced at twice the base.
  EXPECT_EQ(Part(1001).GetProgressDes(EnumCurrencyType::Metal), "0/6");
  // The single metal of 1003 becomes 2 here, whereas at level 2 rounding down had kept it at 1.
  EXPECT_EQ(Part(1003).GetProgressDes(EnumCurrencyType::Metal), "0/2");
}

TEST_F(CarTest, TheLastCarLevelAndAHugeDeliveryKeepProgressBetweenZeroAndOne) {
  // At car level 2^31 - 1 every cost saturates near the 32-bit limit; a part's progress sums
  // two of them, and a debug delivery of 2^31 - 1 units fills one.
  cw::LocalSave::SetInt(cw::CarMgr::CAR_LEVEL_KEY, 2147483647);
  StartWithFacilitiesBuilt();
  EXPECT_EQ(Cars().CarLevelKey(), 2147483647);
  int multi = 0;
  for (cw::CarPartData* p : Cars().CarPartDataList()) {
    // A part with one material has no second cost to add, so it cannot show the overflow: two
    // costs near 2147483647 come to about 4.29 billion, which does not fit 32 bits.
    if (p->BuildDataDic().size() < 2) continue;
    ++multi;
    // Filling the first material alone puts the delivered sum near the limit while the second cost
    // still counts towards the total.
    p->AddCurrency(p->BuildDataDic().begin()->first, 2147483647);
    EXPECT_GE(p->GetProgress(), 0.0f) << p->CarIndex();
    EXPECT_LE(p->GetProgress(), 1.0f) << p->CarIndex();
  }
  // Without this count the test would pass without checking a single part if the fixture's tables
  // lost their parts of two materials.
  EXPECT_GT(multi, 0) << "the fixture needs a part of two materials";
  // The car's progress is built from the parts' progress, so it has to stay within the same
  // bounds.
  EXPECT_GE(Cars().GetBuildAllProgress(), 0.0f);
  EXPECT_LE(Cars().GetBuildAllProgress(), 1.0f);
}

}  // namespace
}  // namespace cwtest
