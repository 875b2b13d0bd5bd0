// Offline earnings through the carworks executable, from a fresh start on a fixed --clock: a save
// whose "OfflineDate" lies some time before the clock, a script that collects (or watches the
// advertisement), and the stock of the metal point read back from the save store.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ProcessRun.hpp"
#include "core/LocalSave.hpp"

namespace {

namespace fs = std::filesystem;
constexpr long long kClock = 1'800'000'000;
constexpr const char* kMetalStock = "FACILITY_RES_POINT_COUNT_1000";
constexpr int kMetalCapacity = 24;  // the shipped metal point at level 1

class OfflineRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("cw_offline_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  int Run(const std::string& args) {
    return cwtest::RunCommand(std::string(CW_CARWORKS_EXE) + " " + args, dir_);
  }
  static std::string Read(const fs::path& p) { return cwtest::ReadFile(p); }
  static void Write(const fs::path& p, const std::string& text) { cwtest::WriteFile(p, text); }
  fs::path dir_;
};

TEST_F(OfflineRunTest, TimeAwayIsPaidOnceOrDoubledAndKeptInTheSave) {
  // The time away is measured when the main screen opens, after the loading screen's 1 s: a
  // save 59 s before --clock has been away 60 s by then.
  constexpr long long kLoading = 1;
  struct Case {
    long long away;  // seconds away when measured
    bool doubled;
    int paid;  // metal added
  };
  const Case cases[] = {
      {59, false, 0}, {60, false, 4}, {60, true, 8}, {3 * 3600, false, 144}, {3 * 3600, true, 288},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.away) + " s away" + (c.doubled ? ", doubled" : ""));
    const fs::path data = dir_ / ("data_" + std::to_string(c.away) + (c.doubled ? "_2" : "_1"));
    Write(dir_ / "save.json", "{\"OfflineDate\": \"" + std::to_string(kClock + kLoading - c.away) + "\"}");
    ASSERT_EQ(Run("save import " + (dir_ / "save.json").string() + " --data-dir " + data.string()), 0) << Read(dir_ / "err.txt");
    Write(dir_ / "play.jsonl", std::string("{\"at\": 2, \"do\": \"CollectOffline\", \"double\": ") + (c.doubled ? "true" : "false") +
                                   "}\n{\"at\": 5, \"do\": \"Quit\"}\n");
    ASSERT_EQ(Run("--headless --clock " + std::to_string(kClock) + " --script " + (dir_ / "play.jsonl").string() + " --data-dir " +
                  data.string()),
              0)
        << Read(dir_ / "err.txt");
    const std::string log = Read(data / "carworks.log");
    EXPECT_NE(log.find("OffTime :" + std::to_string(c.away > 1800 ? 1800 : c.away)), std::string::npos);
    ASSERT_TRUE(cw::LocalSave::Open(data / "save.db"));
    EXPECT_EQ(cw::LocalSave::GetInt(kMetalStock, kMetalCapacity), kMetalCapacity + c.paid);
    // The quit stored the second the game closed (5 s of play after the clock).
    EXPECT_EQ(cw::LocalSave::GetString("OfflineDate", ""), std::to_string(kClock + 5));
    cw::LocalSave::Close();
  }
}

}  // namespace
