// The reward characters through the real executable: a headless run of a script of taps alone
// (tests/data/scripts/reward-characters-by-taps.jsonl). The script checks the save keys itself;
// what is not saved (who walked in, was hired, delivered and left) is read from the run's log.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(RewardCharactersRunTest, ExtraWorkerAndManagerAreHiredByTapsWorkAndWalkOff) {
  const fs::path dir = fs::temp_directory_path() / ("cw_reward_run_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string script = std::string(CW_TEST_DATA_DIR) + "/scripts/reward-characters-by-taps.jsonl";
  const std::string cmd = "XDG_DATA_HOME=" + (dir / "xdg").string() + " " + CW_CARWORKS_EXE + " --headless --clock 1800000000 --script " +
                          script + " --data-dir " + (dir / "data").string() + " >" + (dir / "out.txt").string() + " 2>" +
                          (dir / "err.txt").string();
  const int status = std::system(cmd.c_str());
  std::stringstream text;
  text << std::ifstream(dir / "err.txt").rdbuf();
  const std::string log = text.str();
  fs::remove_all(dir);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;  // every Expect and WaitUntil held
  EXPECT_EQ(log.find("does nothing"), std::string::npos) << "every tap landed\n" << log;

  // Each character's story, in this order, each line once.
  const std::vector<std::vector<std::string>> stories = {
      {"extra worker walks in", ": tap Pool/worker2(Clone)", "stand-in rewarded advertisement plays",
       "extra worker hired", "extra worker walks off after", "extra worker left the site"},
      {"manager walks in", ": tap Pool/manager(Clone)", "stand-in rewarded advertisement plays",
       "manager hired", "manager walks off", "manager left the site"},
  };
  for (const auto& story : stories) {
    std::size_t at = 0;
    for (const std::string& line : story) {
      const std::size_t found = log.find(line, at);
      ASSERT_NE(found, std::string::npos) << "\"" << line << "\" missing or out of order\n" << log;
      at = found + line.size();
    }
  }
  for (const char* once : {"extra worker hired", "manager hired", "extra worker left the site", "manager left the site"}) {
    const std::size_t first = log.find(once);
    EXPECT_EQ(log.find(once, first + 1), std::string::npos) << once << " twice";
  }
  std::smatch m;
  ASSERT_TRUE(std::regex_search(log, m, std::regex("extra worker walks off after (\\d+) deliveries")));
  EXPECT_GE(std::stoi(m[1]), 1) << "the hired extra worker delivered";
}

}  // namespace
