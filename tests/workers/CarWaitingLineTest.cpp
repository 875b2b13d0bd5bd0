// The car overlay's line on the running site: while the crew fetches a facility's material first,
// the part under way says so, and the line goes once that facility needs nobody more.
#include <string>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "platform/ui/Graphic.hpp"
#include "views/car/CarView.hpp"
#include "views/car/CarViewMgr.hpp"
#include "views/common/BuildUI.hpp"
#include "workers/SiteFixture.hpp"

namespace cwtest {
namespace {

TEST_F(SiteTest, TheCarOverlaySaysWhichFacilityTheWorkersAreBusyWith) {
  for (int i = 1000; i <= 1009; ++i) {
    cw::LocalSave::SetInt("FACILITY_LEVEL_" + std::to_string(i), 2);
    cw::LocalSave::SetInt("FACILITY_STATE_" + std::to_string(i), 3);
  }
  Start();
  Run(0.1);
  cw::CarPartData& chassis = *cw::CarMgr::Instance().GetCarParttDataByID(1001);
  ASSERT_TRUE(chassis.StartBuild(true));
  Run(0.1);
  cw::CarView* car = cw::CarViewMgr::Instance().carView();
  ASSERT_TRUE(car && car->BuildUI && car->BuildUI->ItemGO);
  eng::Node* line = car->BuildUI->ItemGO->Find(cw::BuildUI::kWaitingPath);
  ASSERT_NE(line, nullptr);
  const auto shown = [&] { return line->activeInHierarchy() ? line->Find("Text")->GetComponent<eng::Text>()->text() : std::string(); };
  EXPECT_EQ(shown(), "");

  ASSERT_TRUE(Fac(1003).StartBuild(true));  // the glass press upgrades: its material comes first
  Run(0.1);
  EXPECT_EQ(shown(), "Workers busy with Glass Press");

  // Its last units promised, spare workers turn to the car: the line goes.
  while (Fac(1003).GetTask(2).BuildCount > 0) {
  }
  Run(0.1);
  EXPECT_EQ(shown(), "");
}

}  // namespace
}  // namespace cwtest
