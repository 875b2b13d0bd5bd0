/*
 * Pins the arithmetic and bookkeeping of a single build requirement: what a level costs, how many
 * units are delivered, promised or still open, and what is saved and announced on each change.
 * Most cases build a record directly, call SetCost to give it a price, then feed it promises and
 * deliveries. Results are read from the record, the save store and the recorded bus messages. The
 * last case does the same for the gold held by CurrencyMgr.
 */
#include <gtest/gtest.h>

#include <limits>

#include "economy/BuildData.hpp"
#include "economy/CurrencyMgr.hpp"
#include "economy/EconomyFixture.hpp"
#include "platform/log/Log.hpp"

namespace cwtest {
namespace {

using cw::BuildData;
using cw::CarBuildData;

// The fixture resets the world around each test but starts no managers, so a test can put saved
// values in place before anything loads them.
class BuildDataTest : public EconomyTest {};

TEST_F(BuildDataTest, CostFormulasPerLevel) {
  struct Case {
    bool car;
    int base, add, level, cost;
  };
  // A facility costs base + add * level, so 30 + 20 * 2 = 70. The car rows fit base * (level + 1)
  // / 2 with the fraction dropped: base 5 at level 4 gives 12.5, hence 12, and base 7 at level 0
  // gives 3.5, hence 3.
  const Case cases[] = {
      {false, 30, 20, 0, 30}, {false, 30, 20, 1, 50}, {false, 30, 20, 2, 70}, {false, 0, 0, 4, 0},
      // 32-bit wrap of the table's integers, not a saturating or 64-bit result.
      {false, std::numeric_limits<int>::max(), 1, 1, std::numeric_limits<int>::min()},
      {true, 5, 0, 1, 5}, {true, 5, 0, 2, 7}, {true, 5, 0, 3, 10}, {true, 5, 0, 4, 12}, {true, 3, 0, 2, 4},
      {true, 1, 0, 1000, 500},
      // Float arithmetic: 16777217 is not representable, so level 1 yields 16777216.
      {true, 16777217, 0, 1, 16777216}, {true, 7, 0, 0, 3},
  };
  for (const Case& c : cases) {
    std::unique_ptr<BuildData> r;
    if (c.car)
      r = std::make_unique<CarBuildData>(1, "CarPart_1", SendType::AirpartDataCountChange, EnumCurrencyType::Glass, c.base, 0);
    else
      r = std::make_unique<BuildData>(1, "Facility_1", SendType::FacilityCurrencyChange, EnumCurrencyType::Glass, c.base, c.add);
    r->SetCost(c.level);
    EXPECT_EQ(r->CostCount(), c.cost) << (c.car ? "car" : "facility") << " base " << c.base << " level " << c.level;
    // The wrapped row has a negative cost, yet the units left to promise stop at zero.
    EXPECT_EQ(r->TaskLeftCount(), std::max(0, c.cost));
  }
}

TEST_F(BuildDataTest, SaveKeysAndTheLoadAnnouncement) {
  // The count must be in the store before construction, because the constructor loads and
  // announces it.
  cw::LocalSave::SetInt("BuildData_Facility_1003_Glass", 4);
  BusRecorder bus;
  BuildData glass(1003, "Facility_1003", SendType::FacilityCurrencyChange, EnumCurrencyType::Glass, 10, 0);
  CarBuildData strip(1002, "CarPart_1002", SendType::AirpartDataCountChange, EnumCurrencyType::MetalStrip, 5, 0);
  EXPECT_EQ(glass.GetSaveKey(), "BuildData_Facility_1003_Glass");
  EXPECT_EQ(strip.GetSaveKey(), "Car_BuildData_CarPart_1002_MetalStrip");
  EXPECT_EQ(glass.BuildCount(), 4);
  EXPECT_EQ(bus.Take(), (std::vector<std::string>{"FacilityCurrencyChange(1003,Glass,4)", "AirpartDataCountChange(1002,MetalStrip,0)"}));
  // Creation writes the key back even when nothing was saved.
  EXPECT_EQ(SavedInt("Car_BuildData_CarPart_1002_MetalStrip"), 0);
}

TEST_F(BuildDataTest, LeftPromisedDeliveredSplit) {
  BuildData r(7, "Facility_7", SendType::FacilityCurrencyChange, EnumCurrencyType::Metal, 10, 0);
  r.SetCost(0);
  r.AddTaskCount(4);
  EXPECT_EQ(r.TaskLeftCount(), 6);
  r.AddTaskCount(4);
  EXPECT_EQ(r.TaskLeftCount(), 2);
  bool called = false;
  // Delivery turns promised units into delivered ones: promised falls from 8 to 4, delivered rises
  // to 4, and 10 - 4 - 4 still leaves 2.
  r.AddBuildCount(4, [&] { called = true; });
  EXPECT_TRUE(called);
  EXPECT_EQ(r.BuildCount(), 4);
  EXPECT_EQ(r.TaskCount(), 4);
  EXPECT_EQ(r.TaskLeftCount(), 2);
  EXPECT_EQ(r.GetProgressDes(), "4/10");
  // A price rise while units are promised keeps the promised ones out of the left count.
  r.SetCost(1);
  EXPECT_EQ(r.TaskLeftCount(), 2);
  r.ClearBuildCount();
  EXPECT_EQ(r.BuildCount(), 0);
  EXPECT_EQ(r.TaskCount(), 0);
  EXPECT_EQ(r.TaskLeftCount(), 10);
}

TEST_F(BuildDataTest, OverDeliveryIsClampedAndAnnouncedTwice) {
  BuildData r(7, "Facility_7", SendType::FacilityCurrencyChange, EnumCurrencyType::Metal, 10, 0);
  r.SetCost(0);
  r.AddBuildCount(7);
  BusRecorder bus;
  // Outside a frame every write is its own commit: the unclamped count must never be one of them.
  const auto commits = cw::LocalSave::CommittedTransactions();
  r.AddBuildCount(8);
  EXPECT_EQ(cw::LocalSave::CommittedTransactions() - commits, 1);
  // 7 + 8 = 15 goes out first, then the clamped 10; listeners see both, while the store receives
  // one write.
  EXPECT_EQ(bus.Take(), (std::vector<std::string>{"FacilityCurrencyChange(7,Metal,15)", "FacilityCurrencyChange(7,Metal,10)"}));
  EXPECT_EQ(r.BuildCount(), 10);
  EXPECT_EQ(r.TaskLeftCount(), 0);
  EXPECT_EQ(SavedInt("BuildData_Facility_7_Metal"), 10);
  EXPECT_TRUE(r.IsBuildComplete());
}

TEST_F(BuildDataTest, ProgressOfNothingRequiredIsZero) {
  BuildData r(7, "Facility_7", SendType::FacilityCurrencyChange, EnumCurrencyType::Metal, 0, 0);
  r.SetCost(3);
  // With a cost of 0 a plain ratio would be 0/0, so progress must be exactly zero although the
  // build counts as complete.
  EXPECT_EQ(r.GetProgress(), 0.0f);
  EXPECT_TRUE(r.IsBuildComplete());
}

TEST_F(BuildDataTest, NegativeSavedCountIsBroughtToZero) {
  cw::LocalSave::SetInt("BuildData_Facility_7_Metal", -5);
  // Capture starts before construction, since the bad count is reported while loading.
  eng::log::LogCapture log;
  BuildData r(7, "Facility_7", SendType::FacilityCurrencyChange, EnumCurrencyType::Metal, 10, 0);
  EXPECT_EQ(r.BuildCount(), 0);
  EXPECT_EQ(SavedInt("BuildData_Facility_7_Metal"), 0);
  EXPECT_EQ(log.Messages(eng::log::Level::Error).size(), 1u);
}

TEST_F(BuildDataTest, GoldIsLoadedSavedAndAnnounced) {
  cw::LocalSave::SetInt("Gold", 40);
  cw::CurrencyMgr::Instance().Init();
  // Recording begins after Init, so only SetGold's message is compared: the change, 25 - 40 = -15,
  // then the new total.
  BusRecorder bus;
  cw::CurrencyMgr::Instance().SetGold(25);
  EXPECT_EQ(bus.Take(), std::vector<std::string>{"GoldChange(-15,25)"});
  EXPECT_EQ(SavedInt("Gold"), 25);
}

}  // namespace
}  // namespace cwtest
