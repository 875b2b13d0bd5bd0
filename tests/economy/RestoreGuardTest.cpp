// Saved state and design rows the game cannot produce itself (an imported or damaged save, a
// modded table): each is mended where it is read, with one error line per cause.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "economy/EconomyFixture.hpp"
#include "platform/log/Log.hpp"

namespace cwtest {
namespace {

class RestoreGuardTest : public EconomyTest {
 protected:
  static std::size_t Errors(const eng::log::LogCapture& log) { return log.Messages(eng::log::Level::Error).size(); }
  // Builds the saved text of a queue: the head ids, then filler repeated count times. The last
  // comma is overwritten by the closing bracket, so at least one id is needed; head {1002}, filler
  // 7 and count 2 give [1002,7,7].
  static std::string ListOf(const std::vector<int>& head, int filler, int count) {
    std::string text = R"({"target":[)";
    for (int id : head) text += std::to_string(id) + ",";
    for (int i = 0; i < count; ++i) text += std::to_string(filler) + ",";
    text.back() = ']';
    return text + "}";
  }
};

TEST_F(RestoreGuardTest, AFacilityAtItsLastLevelRestoredMidBuildGainsNoLevel) {
  // Both unfinished states are tried. Level 5 is already the last, so completing the build would
  // make a level 6; the facility has to settle as BuildOver instead.
  for (int state : {1, 2}) {  // Building, WaitBuildOver
    SCOPED_TRACE(state);
    cw::ResetWorld();
    InstallTables(DefaultFacilities(), DefaultParts());
    cw::LocalSave::SetInt("FACILITY_LEVEL_1002", 5);  // MaxLevel of the row
    cw::LocalSave::SetInt("FACILITY_STATE_1002", state);
    cw::LocalSave::SetInt("BuildData_Facility_1002_Glass", 1000);
    cw::LocalSave::SetInt("BuildData_Facility_1002_Metal", 1000);
    eng::log::LogCapture log;
    StartManagers();
    // 6 s outlasts the 5 s timer, so a build still running would have shown up as a new level or
    // an analytics entry.
    RunFor(6.0f);
    EXPECT_EQ(Fac(1002).Level(), 5);
    EXPECT_EQ(Fac(1002).State(), BuildingState::BuildOver);
    for (const std::string& e : Analytics()) EXPECT_EQ(e.find("CompleteFacility"), std::string::npos) << e;
    EXPECT_NE(log.Messages(eng::log::Level::Error).at(0).find("last level"), std::string::npos);
  }
}

TEST_F(RestoreGuardTest, SavedQueuesKeepTheirRuleWhateverTheirLength) {
  // With a million unknown ids, a log line for each entry instead of each cause could not go
  // unnoticed.
  constexpr int kJunk = 1000000;
  cw::LocalSave::SetString("FACILITY_RECORD_LIST", ListOf({1002, 1003, 1004}, 4242, kJunk));
  eng::log::LogCapture facilityLog;
  cw::FacilityMgr::Instance().Init();
  // Three known ids are saved, but the queue holds two, so 1004 counts as an entry beyond it.
  EXPECT_EQ(Facilities().ScheduleList().size(), 2u);
  EXPECT_EQ(Errors(facilityLog), 2u) << "one line for the unknown ids, one for the entries beyond the queue";

  cw::LocalSave::SetString("CAR_RECORD_LIST", ListOf({1001, 1002, 1003}, 7777, kJunk));
  eng::log::LogCapture carLog;
  cw::CarMgr::Instance().Init();
  EXPECT_EQ(Cars().ScheduleList().size(), 2u);
  EXPECT_EQ(Errors(carLog), 2u);
}

TEST_F(RestoreGuardTest, ARowThatStartsBuiltWithMaxLevelBelowOneStillStartsAtLevelOne) {
  auto rows = DefaultFacilities();
  // A maximum of 0 contradicts a facility that a new game starts at level 1; the starting level
  // wins.
  rows[1].maxLevel = 0;  // the glass point
  InstallTables(rows, DefaultParts());
  eng::log::LogCapture log;
  StartManagers();
  EXPECT_EQ(Fac(1001).Level(), 1);
  EXPECT_EQ(Errors(log), 1u);
  // The row after it may be built: nothing waits for a level the glass point can never reach.
  EXPECT_TRUE(Fac(1002).StartBuild(true));
}

TEST_F(RestoreGuardTest, ABuildWithNothingLeftToDeliverFinishesInsteadOfWaitingForever) {
  auto rows = DefaultFacilities();
  // Without a cost no delivery will come to move the build on, so StartBuild itself has to pass
  // the collecting stage. The facility still runs its 5 s timer, while a part has none and is
  // built at once.
  rows[2].baseGlass = rows[2].baseMetal = rows[2].glassAdd = rows[2].metalAdd = 0;  // research units cost nothing
  auto parts = DefaultParts();
  parts[0].counts = {0, 0};
  InstallTables(rows, parts);
  StartManagers();
  ASSERT_TRUE(Fac(1002).StartBuild(true));
  EXPECT_EQ(Fac(1002).State(), BuildingState::WaitBuildOver);
  RunFor(5.1f);
  EXPECT_EQ(Fac(1002).Level(), 1);
  ASSERT_TRUE(Part(1001).StartBuild(true));
  EXPECT_EQ(Part(1001).State(), BuildingState::BuildOver);
}

TEST_F(RestoreGuardTest, TheHighestCarLevelDoesNotWrapWhenTheShowcaseIsLeft) {
  // INT_MAX + 1 would overflow a signed int, so the level has to stay where it is while the parts
  // are locked again for the next car.
  cw::LocalSave::SetInt("CAR_LEVEL_KEY", INT_MAX);
  // State 3 marks each part as built, so the message below finds a finished car.
  for (const PartRow& p : DefaultParts()) cw::LocalSave::SetInt("CAR_PART_STATE_" + std::to_string(p.id), 3);
  StartManagers();
  cw::Send::SendMsg(SendType::TryMoveCarToPark, {cw::MsgArg::Int(1)});
  EXPECT_EQ(Cars().CarLevelKey(), INT_MAX);
  EXPECT_EQ(SavedInt("CAR_LEVEL_KEY"), INT_MAX);
  EXPECT_EQ(Part(1001).State(), BuildingState::Lock) << "the next car still begins";
}

}  // namespace
}  // namespace cwtest
