// The whole road of the first car in the real game: a headless run from a fresh data directory
// whose script holds only the player's own operations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "TempDir.hpp"

namespace cwtest {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every two seconds the player tries one facility (taking them in turn), every car part in order
// and the showcase's button; refused taps change nothing. Three hours of game time at most.
void WritePlayerScript(const fs::path& file, double until) {
  std::ofstream out(file);
  int k = 0;
  for (double t = 2.0; t <= until; t += 2.0, ++k) {
    out << R"({"at": )" << t << R"(, "do": "StartBuild", "facility": )" << 1000 + k % 10 << "}\n";
    for (int part = 1001; part <= 1008; ++part) out << R"({"at": )" << t << R"(, "do": "StartCarPart", "part": )" << part << "}\n";
    out << R"({"at": )" << t << R"(, "do": "LeaveShowcase"})" << "\n";
  }
  out << R"({"at": )" << until << R"(, "do": "Quit"})" << "\n";
}

TEST(FirstCarRun, PlayersOwnTapsFinishParkAndBeginTheNextCar) {
  // A folder of this process's own: another checkout's suite may run this test at the same time,
  // and two runs appending to one analytics file count the first car twice.
  const TempDir tmp("first_car_run");
  const fs::path dir = tmp.path();
  WritePlayerScript(dir / "player.jsonl", 3 * 3600.0);
  const fs::path data = dir / "data";
  const std::string run = std::string(CW_CARWORKS_EXE) + " --headless --seed 1 --clock 1800000000 --assets " + CW_ASSETS_DIR +
                          " --data-dir " + data.string() + " --script " + (dir / "player.jsonl").string() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(run.c_str()), 0);
  const std::string exportCmd = std::string(CW_CARWORKS_EXE) + " save export " + (dir / "save.json").string() + " --data-dir " +
                                data.string() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(exportCmd.c_str()), 0);
  const auto save = nlohmann::json::parse(Read(dir / "save.json"));
  ASSERT_TRUE(save.contains("CAR_LEVEL_KEY"));
  EXPECT_GE(save["CAR_LEVEL_KEY"].get<int>(), 2);
  // The first car stands on the first place; the place keys describe what stands there.
  EXPECT_EQ(save.value("PARK_POS_KEY_0", -1), 1);

  int firstCar = 0;
  double firstCarAt = 0.0;
  std::istringstream lines(Read(data / "analytics.jsonl"));
  for (std::string line; std::getline(lines, line);) {
    const auto e = nlohmann::json::parse(line);
    if (e["name"] == "CompleteZadazi:1") {
      ++firstCar;
      firstCarAt = e["gameTime"].get<double>();
    }
  }
  EXPECT_EQ(firstCar, 1);
  RecordProperty("first_car_game_seconds", static_cast<int>(firstCarAt));
}

}  // namespace
}  // namespace cwtest
