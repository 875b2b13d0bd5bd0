// The carworks executable, headless, from a fresh data directory, with only the player's own
// choice in its script: the first facility is built by the workers alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TempDir.hpp"
#include "core/LocalSave.hpp"
#include "game/World.hpp"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(HeadlessRun, TheFirstFacilityIsBuiltByWorkersWithinNinetySeconds) {
  // A folder of this process's own: worktrees and parallel runs share the temporary folder.
  const cwtest::TempDir temp("first_facility");
  const fs::path& dir = temp.path();
  std::ofstream(dir / "play.jsonl") << "{\"at\": 1.5, \"do\": \"StartBuild\", \"facility\": 1002}\n";
  const std::string cmd = std::string(CW_CARWORKS_EXE) + " --headless --seconds 90 --seed 7 --clock 1790000000 --assets " +
                          CW_ASSETS_DIR + " --script " + (dir / "play.jsonl").string() + " --data-dir " + (dir / "data").string() +
                          " >" + (dir / "out.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << Read(dir / "out.txt");

  cw::ResetWorld();
  ASSERT_TRUE(cw::LocalSave::Open(dir / "data" / cw::LocalSave::kFileName));
  EXPECT_EQ(cw::LocalSave::GetInt("FACILITY_LEVEL_1002", 0), 1);
  EXPECT_EQ(cw::LocalSave::GetInt("FACILITY_STATE_1002", 0), 3);
  EXPECT_EQ(cw::LocalSave::GetInt("BuildData_Facility_1002_Glass", -1), 0);
  EXPECT_EQ(cw::LocalSave::GetInt("BuildData_Facility_1002_Metal", -1), 0);
  // The units came out of the points' stock: metal 6 and glass 4 for the first build.
  EXPECT_EQ(cw::LocalSave::GetInt("FACILITY_RES_POINT_COUNT_1000", -1), 24 - 6);
  EXPECT_EQ(cw::LocalSave::GetInt("FACILITY_RES_POINT_COUNT_1001", -1), 12 - 4);
  cw::LocalSave::Close();
  cw::ResetWorld();
  EXPECT_NE(Read(dir / "data" / "analytics.jsonl").find("\"CompleteFacility"), std::string::npos);
}

}  // namespace
