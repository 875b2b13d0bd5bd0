// carworks sim end to end: the CI runs of every player under the checks, repeatable files, a
// broken save caught at its first frame, and several runs with their spread.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "ProcessRun.hpp"

namespace {

namespace fs = std::filesystem;

class SimCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("cw_sim_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Runs carworks with `args`; sim runs get the shipped assets unless they name their own.
  int Run(const std::string& args) {
    const bool ownAssets = args.find("--assets") != std::string::npos;
    const std::string assets = args.rfind("sim", 0) == 0 && !ownAssets ? std::string(" --assets ") + CW_ASSETS_DIR : "";
    return cwtest::RunCommand(std::string(CW_CARWORKS_EXE) + " " + args + assets, dir_);
  }
  static std::string Read(const fs::path& p) { return cwtest::ReadFile(p); }
  std::string Err() const { return Read(dir_ / "err.txt"); }
  fs::path dir_;
};

// The CI share of the 24-hour campaign: two simulated hours of each player, every frame checked.
TEST_F(SimCommandTest, TwoCheckedHoursOfEachPlayerPass) {
  for (const char* player : {"eager", "idle", "casual"}) {
    const fs::path out = dir_ / player;
    const int rc = Run(std::string("sim --hours 2 --check --player ") + player + " --report " + out.string());
    const auto summary = nlohmann::json::parse(Read(out / "summary.json"));
    ASSERT_EQ(rc, 0) << player << ": " << Err() << (summary.contains("violation") ? summary["violation"].dump() : "");
    EXPECT_EQ(summary["player"], player);
    EXPECT_EQ(summary["frames"].get<long long>() > 0, true);
    EXPECT_FALSE(summary.contains("violation"));
    EXPECT_TRUE(fs::exists(out / "timeline.csv"));
    // The first session the shipped tables and advertisement settings are tuned for.
    if (std::string(player) == "eager") {
      const auto& m = summary["milestones"];
      EXPECT_LE(m["first_build"].get<double>(), 60.0);
      EXPECT_LE(summary["first_hour"]["longest_gap"].get<double>(), 120.0);
      ASSERT_TRUE(m.contains("car_1"));
      EXPECT_GE(m["car_1"].get<double>(), 15 * 60.0);
      EXPECT_LE(m["car_1"].get<double>(), 20 * 60.0);
    }
  }
}

// Two workers' glass in the air to a press under construction, the later one landing first: the
// ledger once credited the landing to the other worker's flight and then dropped its own, and the
// checked idle run of seed 8 stopped at 7032.9 s on conservation.delivered. The tables and
// advertisement settings of that run are kept with the test, so later tuning cannot hide the case.
TEST_F(SimCommandTest, OverlappingHandOversToADeviceUnderConstructionBalance) {
  const fs::path assets = dir_ / "assets";
  fs::copy(CW_ASSETS_DIR, assets, fs::copy_options::recursive);
  fs::copy(fs::path(CW_TEST_DATA_DIR) / "assets_overlapping_handovers", assets,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const int rc = cwtest::RunCommand(std::string(CW_CARWORKS_EXE) + " sim --hours 1.96 --check --player idle --seed 8 --assets " +
                                        assets.string() + " --report " + (dir_ / "out").string(),
                                    dir_);
  EXPECT_EQ(rc, 0) << Err();
  const auto summary = nlohmann::json::parse(Read(dir_ / "out" / "summary.json"));
  EXPECT_TRUE(summary["milestones"].contains("car_1"));  // the game did play
}

TEST_F(SimCommandTest, TheSameSeedWritesTheSameFilesAndAnotherSeedDoesNot) {
  for (const char* run : {"a", "b"})
    ASSERT_EQ(Run(std::string("sim --hours 1 --player casual --seed 7 --report ") + (dir_ / run).string()), 0) << Err();
  ASSERT_EQ(Run("sim --hours 1 --player casual --seed 8 --report " + (dir_ / "c").string()), 0) << Err();
  for (const char* file : {"summary.json", "timeline.csv"}) {
    EXPECT_EQ(Read(dir_ / "a" / file), Read(dir_ / "b" / file)) << file;
    EXPECT_FALSE(Read(dir_ / "a" / file).empty()) << file;
  }
  // The casual player's seeded check-ins are part of what the seed decides.
  EXPECT_NE(Read(dir_ / "a" / "timeline.csv"), Read(dir_ / "c" / "timeline.csv"));
}

TEST_F(SimCommandTest, ABrokenSaveStopsTheCheckedRunAtItsFirstFrameAndStaysUntouched) {
  const fs::path save = dir_ / "save";
  std::ofstream(dir_ / "store.json") << R"({"FACILITY_RES_POINT_COUNT_1000": 5000})";
  ASSERT_EQ(Run("save import " + (dir_ / "store.json").string() + " --data-dir " + save.string()), 0) << Err();
  const std::string before = Read(save / "save.db");

  EXPECT_EQ(Run("sim --hours 1 --check --data-dir " + save.string() + " --report " + (dir_ / "r").string()), 1);
  EXPECT_NE(Err().find("check failed at frame 1 "), std::string::npos) << Err();
  EXPECT_NE(Err().find("stock.range"), std::string::npos) << Err();
  EXPECT_NE(Err().find("stock 5000"), std::string::npos) << Err();
  const auto summary = nlohmann::json::parse(Read(dir_ / "r" / "summary.json"));
  EXPECT_EQ(summary["violation"]["rule"], "stock.range");
  EXPECT_EQ(Read(save / "save.db"), before);

  // Without --check the same save plays on.
  EXPECT_EQ(Run("sim --hours 0.05 --data-dir " + save.string()), 0) << Err();
}

// A game that cannot start plays nothing: the run must fail with the reason, one run or several,
// instead of reporting hours in which nothing happened.
TEST_F(SimCommandTest, AGameThatCannotStartFailsTheRunWithTheReason) {
  fs::create_directories(dir_ / "no-tables");
  for (const std::string runs : {"", " --runs 2 --jobs 2"}) {
    EXPECT_EQ(Run("sim --hours 0.05 --assets " + (dir_ / "no-tables").string() + runs), 1) << runs;
    EXPECT_NE(Err().find("the game cannot start: design table"), std::string::npos) << runs << ": " << Err();
  }
}

TEST_F(SimCommandTest, SeveralRunsReportTheirSpreadInSeedOrder) {
  const fs::path out = dir_ / "many";
  ASSERT_EQ(Run("sim --hours 0.2 --player casual --seed 3 --runs 3 --jobs 2 --check --report " + out.string()), 0) << Err();
  const auto summary = nlohmann::json::parse(Read(out / "summary.json"));
  ASSERT_EQ(summary["per_run"].size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(summary["per_run"][i]["seed"], 3 + i);
  EXPECT_EQ(summary["failed"], 0);
  EXPECT_EQ(summary["spread"]["first_hour_longest_gap"]["runs"], 3);
  EXPECT_NE(Read(dir_ / "out.txt").find("spread over 3 runs"), std::string::npos);
}

TEST_F(SimCommandTest, BadInputIsRefusedWithStatusTwo) {
  for (const char* args : {"sim --player nobody", "sim --hours 0", "sim --runs 0", "sim --hours nan"})
    EXPECT_EQ(Run(args), 2) << args;
}

// A run stopped by a signal leaves no temporary folder behind; one killed outright cannot clean
// up, so the next run removes what it left.
TEST_F(SimCommandTest, StoppedRunsLeaveNoTemporaryFolder) {
  const fs::path tmp = dir_ / "tmp";
  fs::create_directories(tmp);
  const auto folders = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(tmp)) n += e.path().filename().string().rfind("carworks-sim-", 0) == 0;
    return n;
  };
  struct Case {
    int signal;
    const char* runs;  // one run, or several in child processes
  };
  for (const Case c : {Case{SIGINT, "1"}, Case{SIGTERM, "1"}, Case{SIGTERM, "2"}, Case{SIGKILL, "1"}}) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + ", runs " + c.runs);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setenv("TMPDIR", tmp.c_str(), 1);
      freopen("/dev/null", "w", stderr);
      execl(CW_CARWORKS_EXE, CW_CARWORKS_EXE, "sim", "--hours", "24", "--runs", c.runs, "--jobs", "2", "--assets", CW_ASSETS_DIR,
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // Wait until the run has made its folder (and its save store in it), then stop it.
    for (int i = 0; i < 400 && folders() < (std::string(c.runs) == "1" ? 1 : 3); ++i) usleep(50000);
    ASSERT_GT(folders(), 0);
    usleep(300000);
    kill(pid, c.signal);
    int status = 0;
    waitpid(pid, &status, 0);
    if (c.signal == SIGKILL) {
      EXPECT_GT(folders(), 0);
      // The next run finds the dead run's folder and removes it.
      ASSERT_EQ(cwtest::RunCommand("TMPDIR=" + tmp.string() + " " + CW_CARWORKS_EXE + " sim --hours 0.01 --assets " + CW_ASSETS_DIR, dir_), 0)
          << Err();
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
    }
    EXPECT_EQ(folders(), 0);
  }
}

}  // namespace
