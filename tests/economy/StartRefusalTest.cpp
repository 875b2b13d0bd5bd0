// Why a facility or a car part refuses to start: each rule answers its own reason, and a refused
// start changes nothing and says nothing on the bus.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "economy/EconomyFixture.hpp"

namespace cwtest {
namespace {

using cw::BuildRefusal;

class StartRefusalTest : public EconomyTest {};

// Each row prepares a save, plays some steps and names one expected reason. WhyCannotStart and
// StartBuild have to agree on it, since one only asks and the other acts.
TEST_F(StartRefusalTest, EachRuleAnswersItsReason) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> saved;  // the store before the managers start
    std::function<void()> play;                       // what happened since
    bool facility;                                    // else a car part
    int id;
    BuildRefusal expected;
  };
  // Gives the save entries for facilities standing at level 1 in state 3 (built): built({1002})
  // yields FACILITY_LEVEL_1002 = 1 and FACILITY_STATE_1002 = 3.
  const auto built = [](std::initializer_list<int> ids) {
    std::vector<std::pair<std::string, int>> s;
    for (int id : ids) {
      s.push_back({"FACILITY_LEVEL_" + std::to_string(id), 1});
      s.push_back({"FACILITY_STATE_" + std::to_string(id), 3});
    }
    return s;
  };
  const auto nothing = [] {};
  // Where several rules apply, a row also fixes which one answers: facility 1000 at level 5 lacks
  // the research units too, yet the reason is MaxLevel. The rows for other collecting and level
  // spread save 1002 as built, so that NeedsResearch does not apply there.
  const Case cases[] = {
      {"a first build waits for the facility before it", {}, nothing, true, 1003, BuildRefusal::NeedsPrevious},
      {"upgrades wait for the research units", {}, nothing, true, 1000, BuildRefusal::NeedsResearch},
      {"a facility collecting", {}, [] { ASSERT_TRUE(Fac(1002).StartBuild(true)); }, true, 1002, BuildRefusal::UnderWay},
      {"a facility on its timer",
       {},
       [] {
         ASSERT_TRUE(Fac(1002).StartBuild(true));
         // With everything delivered the facility has left collecting for its timer, and the
         // answer is still UnderWay.
         DeliverAll(Fac(1002));
       },
       true, 1002, BuildRefusal::UnderWay},
      {"another facility collecting", built({1002}), [] { ASSERT_TRUE(Fac(1003).StartBuild(true)); }, true, 1000,
       BuildRefusal::OtherCollecting},
      {"the level spread", {{"FACILITY_LEVEL_1002", 1}, {"FACILITY_STATE_1002", 3}, {"FACILITY_LEVEL_1000", 3}}, nothing, true, 1000,
       BuildRefusal::OthersBehind},
      {"the top level", {{"FACILITY_LEVEL_1000", 5}}, nothing, true, 1000, BuildRefusal::MaxLevel},
      {"a facility that may start", {}, nothing, true, 1002, BuildRefusal::None},
      {"a part under way", {}, [] { ASSERT_TRUE(Part(1001).StartBuild(true)); }, false, 1001, BuildRefusal::UnderWay},
      {"a part before it unfinished", built({1002, 1003, 1004}), [] { ASSERT_TRUE(Part(1001).StartBuild(true)); }, false, 1002,
       BuildRefusal::NeedsPrevious},
      {"a producer unbuilt",
       {},
       [] {
         ASSERT_TRUE(Part(1001).StartBuild(true));
         // Part 1001 has to be finished here, or the rule about the part before it would apply to
         // 1002 as well.
         DeliverAll(Part(1001));
       },
       false, 1002, BuildRefusal::NeedsFacilities},
      {"a part built",
       {},
       [] {
         ASSERT_TRUE(Part(1001).StartBuild(true));
         // A part has no timer: the last delivery finishes it, so no time has to pass.
         DeliverAll(Part(1001));
       },
       false, 1001, BuildRefusal::Finished},
      {"a part that may start", {}, nothing, false, 1001, BuildRefusal::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cw::ResetWorld();
    InstallTables(DefaultFacilities(), DefaultParts());
    for (const auto& [key, value] : c.saved) cw::LocalSave::SetInt(key, value);
    StartManagers();
    // An ASSERT that fails inside play leaves only the lambda, not this test, so the checks below
    // still run.
    c.play();
    // The cast gives both branches of the conditional a common type, as a facility and a part are
    // different classes.
    cw::IBuildData& build = c.facility ? static_cast<cw::IBuildData&>(Fac(c.id)) : Part(c.id);
    EXPECT_EQ(c.facility ? Fac(c.id).WhyCannotStart() : Part(c.id).WhyCannotStart(), c.expected);
    const BuildingState before = build.State();
    const auto queued = c.facility ? Facilities().ScheduleList().size() : Cars().ScheduleList().size();
    // Created after play, so messages from the preparing steps do not count against the refused
    // start.
    BusRecorder bus;
    const cw::BuildStart start = c.facility ? Fac(c.id).StartBuild(true) : Part(c.id).StartBuild(true);
    EXPECT_EQ(start.refusal, c.expected);
    EXPECT_EQ(static_cast<bool>(start), c.expected == BuildRefusal::None);
    if (c.expected != BuildRefusal::None) {
      EXPECT_EQ(build.State(), before);
      EXPECT_EQ(c.facility ? Facilities().ScheduleList().size() : Cars().ScheduleList().size(), queued);
      EXPECT_TRUE(bus.Take().empty());
    } else {
      EXPECT_EQ(build.State(), BuildingState::Building);
    }
  }
}

}  // namespace
}  // namespace cwtest
