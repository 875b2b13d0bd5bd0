// Loading the shipped tables at start-up, and what a missing table does.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "TempDir.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/log/Log.hpp"
#include "refdata/RefCarPart.hpp"
#include "refdata/RefDataMgr.hpp"
#include "refdata/RefFacilityData.hpp"
#include "refdata/RefUnits.hpp"

namespace {

using eng::log::Level;
using eng::log::LogCapture;

// The asset root is shared by the whole process, so TearDown points it back at the shipped assets
// after a test has moved it to a temporary folder.
class RefDataMgrTest : public ::testing::Test {
 protected:
  void SetUp() override { cw::ResetWorld(); }
  void TearDown() override { eng::AssetRoot::SetRoot(CW_ASSETS_DIR); }
};

TEST_F(RefDataMgrTest, LoadsTheThreeShippedTablesInOrderWithoutReports) {
  eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
  LogCapture log;
  cw::RefDataMgr::Instance().InitBasic();
  EXPECT_TRUE(log.Messages(Level::Error).empty());
  EXPECT_TRUE(log.Messages(Level::Warning).empty());
  const std::vector<std::string> info = log.Messages(Level::Info);
  // Each table logs a start and an end line, so units has entries 0 and 1, carpart 2 and 3,
  // facilitydata 4 and 5.
  ASSERT_EQ(info.size(), 6U);
  EXPECT_EQ(info[0], "LoadTable:<units> start ...");
  EXPECT_EQ(info[2], "LoadTable:<carpart> start ...");
  EXPECT_EQ(info[3], "LoadTable:<carpart> end !!! cnt:8");
  EXPECT_EQ(info[5], "LoadTable:<facilitydata> end !!! cnt:10");

  // Facility keys run 1000 to 1009 without a gap, in file order, and each equals its row's
  // BuildIndex.
  int expected = 1000;
  for (const auto& [key, row] : cw::RefFacilityData::cacheMap) {
    EXPECT_EQ(key, expected);
    EXPECT_EQ(row->BuildIndex, expected++);
  }
  // Part keys start at 1001 but Index starts at 0, so key 1004 goes with Index 3.
  int index = 0;
  for (const auto& [key, row] : cw::RefCarPart::cacheMap) {
    EXPECT_EQ(key, 1001 + index);
    EXPECT_EQ(row->Index, index++);
  }
  EXPECT_FALSE(cw::RefUnits::cacheMap.empty());
}

TEST_F(RefDataMgrTest, MissingTableLeavesItsMapEmptyAndTheOthersLoad) {
  const cwtest::TempDir dir("refdata_missing");
  std::filesystem::create_directories(dir / "refdata");
  // The car-part table is left out on purpose. It loads second, so the facility rows checked below
  // show that loading goes on after the failure.
  for (const char* name : {"units.txt", "facilitydata.txt"})
    std::filesystem::copy_file(std::filesystem::path(CW_ASSETS_DIR) / "refdata" / name, dir / "refdata" / name);
  eng::AssetRoot::SetRoot(dir.path());
  LogCapture log;
  cw::RefDataMgr::Instance().InitBasic();
  EXPECT_EQ(log.Messages(Level::Error), (std::vector<std::string>{"Failed Load_RefData from refdata/carpart"}));
  EXPECT_TRUE(log.Contains("LoadTable:<carpart> start ..."));
  EXPECT_TRUE(cw::RefCarPart::cacheMap.empty());
  EXPECT_EQ(cw::RefFacilityData::cacheMap.size(), 10U);
}

}  // namespace
