// The carworks executable: headless runs, the save tools and bad input.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ProcessRun.hpp"
#include "core/LocalSave.hpp"

namespace {

namespace fs = std::filesystem;

class CarworksCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("cw_cli_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Runs carworks with `args`; stdout and stderr go to files in the test folder.
  // The default data directory lies in the test folder too, so a command without --data-dir
  // cannot write to the user's real one unseen.
  int Run(const std::string& args) {
    return cwtest::RunCommand("XDG_DATA_HOME=" + (dir_ / "xdg").string() + " " + CW_CARWORKS_EXE + " " + args, dir_);
  }
  static std::string Read(const fs::path& p) { return cwtest::ReadFile(p); }
  static void Write(const fs::path& p, const std::string& text) { cwtest::WriteFile(p, text); }
  fs::path dir_;
};

TEST_F(CarworksCliTest, HeadlessRunStartsTheGameAndEndsLikeClosingIt) {
  const fs::path data = dir_ / "data";
  ASSERT_EQ(Run("--headless --seconds 3 --data-dir " + data.string()), 0) << Read(dir_ / "err.txt");
  for (const fs::path& log : {dir_ / "err.txt", data / "carworks.log"}) {
    SCOPED_TRACE(log.string());
    const std::string text = Read(log);
    const auto awake = text.find(" Launch Awake Begin......");
    const auto version = text.find(" VeskFrameWork Version:0.1.9");
    const auto loading = text.find("SwitchState None -> Loading");
    const auto main = text.find("SwitchState Loading -> Main");
    ASSERT_NE(awake, std::string::npos);
    ASSERT_NE(version, std::string::npos);
    ASSERT_NE(loading, std::string::npos);
    ASSERT_NE(main, std::string::npos);
    EXPECT_LT(awake, version);
    EXPECT_LT(version, loading);
    EXPECT_LT(loading, main);
    EXPECT_NE(text.find("headless run ended after 180 frames"), std::string::npos);
  }
  EXPECT_TRUE(fs::exists(data / "save.db"));
}

TEST_F(CarworksCliTest, ImportThenExportRoundTripsEveryKindByteForByte) {
  // Exactly the export format: sorted keys, floats always with a fraction or exponent.
  const std::string doc =
      "{\n"
      "  \"CAR_LEVEL_KEY\": 3,\n"
      "  \"CAR_RECORD_LIST\": \"{\\\"target\\\":[1001,1002]}\",\n"
      "  \"Chinese\": \"无法获得窗口\",\n"
      "  \"FACILITY_RECORD_LIST\": \"{\\\"target\\\":[]}\",\n"
      "  \"Float\": 1.0,\n"
      "  \"Negative\": -2147483648,\n"
      "  \"OfflineDate\": \"1700000000\",\n"
      "  \"Small\": 1e-07,\n"
      "  \"Tenth\": 0.1\n"
      "}\n";
  Write(dir_ / "in.json", doc);
  const std::string data = " --data-dir " + (dir_ / "data").string();
  ASSERT_EQ(Run("save import " + (dir_ / "in.json").string() + data), 0) << Read(dir_ / "err.txt");
  ASSERT_EQ(Run("save export " + (dir_ / "out.json").string() + data), 0) << Read(dir_ / "err.txt");
  EXPECT_EQ(Read(dir_ / "out.json"), doc);
  ASSERT_EQ(Run("save export" + data), 0);
  EXPECT_EQ(Read(dir_ / "out.txt"), doc);

  // A later import replaces the whole store; reset empties it.
  Write(dir_ / "in2.json", "{\"Only\": 1}");
  ASSERT_EQ(Run("save import " + (dir_ / "in2.json").string() + data), 0);
  ASSERT_EQ(Run("save export" + data), 0);
  EXPECT_EQ(Read(dir_ / "out.txt"), "{\n  \"Only\": 1\n}\n");
  ASSERT_EQ(Run("save reset" + data), 0);
  ASSERT_EQ(Run("save export" + data), 0);
  EXPECT_EQ(Read(dir_ / "out.txt"), "{}\n");
}

TEST_F(CarworksCliTest, MalformedImportChangesNothing) {
  const std::string data = " --data-dir " + (dir_ / "data").string();
  Write(dir_ / "good.json", "{\"Keep\": 7}");
  ASSERT_EQ(Run("save import " + (dir_ / "good.json").string() + data), 0);
  const char* bad[] = {"{\"A\": 1,", "[1, 2]", "{\"A\": [1]}", "{\"A\": true}", "{\"A\": null}", "{\"A\": 18446744073709551615}",
                      // Beyond 64 bits the JSON reader would make them floats.
                      "{\"A\": 18446744073709551616}", "{\"A\": -9223372036854775809}", "{\"A\": 100000000000000000000000}", ""};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    Write(dir_ / "bad.json", text);
    EXPECT_NE(Run("save import " + (dir_ / "bad.json").string() + data), 0);
    EXPECT_NE(Read(dir_ / "err.txt").find("unchanged"), std::string::npos);
    ASSERT_EQ(Run("save export" + data), 0);
    EXPECT_EQ(Read(dir_ / "out.txt"), "{\n  \"Keep\": 7\n}\n");
  }
  EXPECT_NE(Run("save import " + (dir_ / "missing.json").string() + data), 0);

  // Into a data directory that does not exist yet: not even an empty store appears.
  Write(dir_ / "bad.json", "{\"A\": true}");
  EXPECT_EQ(Run("save import " + (dir_ / "bad.json").string() + " --data-dir " + (dir_ / "fresh").string()), 1);
  EXPECT_FALSE(fs::exists(dir_ / "fresh"));
}

TEST_F(CarworksCliTest, ExportThatCannotBeWrittenFails) {
  const std::string data = " --data-dir " + (dir_ / "data").string();
  Write(dir_ / "good.json", "{\"Keep\": 7}");
  ASSERT_EQ(Run("save import " + (dir_ / "good.json").string() + data), 0);
  const std::string cmd = std::string(CW_CARWORKS_EXE) + " save export" + data + " >/dev/full 2>/dev/null";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(Run("save export /dev/full" + data), 1);

  // A text that is not UTF-8 has no JSON form: a clear failure, not an abort.
  cw::LocalSave::Open(dir_ / "data" / cw::LocalSave::kFileName);
  cw::LocalSave::SetString("Bytes", "\xff\xfe");
  cw::LocalSave::Close();
  EXPECT_EQ(Run("save export" + data), 1);
  EXPECT_NE(Read(dir_ / "err.txt").find("cannot be exported"), std::string::npos) << Read(dir_ / "err.txt");
}

TEST_F(CarworksCliTest, BadInputExitsTwoAndTouchesNothing) {
  const fs::path data = dir_ / "untouched";
  const std::string d = " --data-dir " + data.string();
  const std::string cases[] = {
      "--headless --frames 3 --seconds 2" + d, "--headless --dt 0" + d,       "--headless --frames -1" + d,
      "--headless --ads sometimes" + d,        "--headless --no-such-flag" + d, "--headless --assets /no/such/dir" + d,
      "save" + d,                              "save import" + d,             "save frobnicate" + d,
      "--headless --clock soon" + d,           "tables" + d,                  "tables check --bogus" + d,
      "--headless --script /no/such/script" + d, "--script x.jsonl" + d,      "--headless --screenshot x.png" + d,
      // Numbers that would run for no frames, overflow the clock or silently fall back to a default.
      "--headless --seconds nan" + d,
      "--headless --seconds 1e300" + d,
      "--headless --frames 1 --clock nan" + d,
      "--headless --frames 1 --clock 1e300" + d,
      "--headless --frames 1 --dt nan" + d,
      // Beyond the 64-bit options: these would run "forever" or with another seed.
      "--headless --frames 99999999999999999999" + d,
      "--headless --frames 1 --seed 18446744073709551616" + d,
      "--headless --frames 1 --seed -1" + d,
      "sim --seed 18446744073709551616",
      "view Prefab/Fixture/Site --seconds nan",
  };
  for (const std::string& args : cases) {
    SCOPED_TRACE(args);
    EXPECT_EQ(Run(args), 2);
    EXPECT_FALSE(Read(dir_ / "err.txt").empty());
    EXPECT_FALSE(fs::exists(data));
    EXPECT_FALSE(fs::exists(dir_ / "xdg"));
  }
}

TEST_F(CarworksCliTest, InputFilesThatAreTooLargeOrNotFilesAreRefused) {
  const fs::path big = dir_ / "big.jsonl";
  { std::ofstream(big) << "{\"at\": 1, \"do\": \"Quit\"}\n"; }
  fs::resize_file(big, (std::uintmax_t{64} << 20) + 1);  // sparse: costs no disk
  const std::string d = " --data-dir " + (dir_ / "data").string();
  struct Case {
    std::string args;
    int status;
  };
  const Case cases[] = {
      {"--headless --script /dev/zero" + d, 2},
      {"--headless --script " + big.string() + d, 2},
      {"save import /dev/zero" + d, 1},
      {"save import " + big.string() + d, 1},
      {"save import " + dir_.string() + d, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Run(c.args), c.status);
    EXPECT_NE(Read(dir_ / "err.txt").find("cannot read"), std::string::npos) << Read(dir_ / "err.txt");
    EXPECT_FALSE(fs::exists(dir_ / "data"));
  }
}

TEST_F(CarworksCliTest, AStoreThatCannotBeReadFailsExportAndResetAndStaysAsItWas) {
  const fs::path data = dir_ / "data";
  fs::create_directories(data);
  const std::string d = " --data-dir " + data.string();
  const std::string garbage = "SQLite format 3" + std::string(4096, '\x55');
  for (const char* command : {"save export", "save reset"}) {
    SCOPED_TRACE(command);
    Write(data / "save.db", garbage);
    EXPECT_EQ(Run(std::string(command) + d), 1);
    EXPECT_EQ(Read(dir_ / "out.txt"), "");
    EXPECT_NE(Read(dir_ / "err.txt").find("database"), std::string::npos) << Read(dir_ / "err.txt");
    EXPECT_EQ(Read(data / "save.db"), garbage);
  }
}

TEST_F(CarworksCliTest, TwoScriptedRunsWithTheSameSeedEndWithIdenticalSaves) {
  const std::string script = std::string(CW_TEST_DATA_DIR) + "/scripts/session.jsonl";
  std::string exports[2];
  for (int run = 0; run < 2; ++run) {
    const fs::path data = dir_ / ("run" + std::to_string(run));
    ASSERT_EQ(Run("--headless --seed 7 --clock 1800000000 --script " + script + " --data-dir " + data.string()), 0)
        << Read(dir_ / "err.txt");
    ASSERT_EQ(Run("save export --data-dir " + data.string()), 0);
    exports[run] = Read(dir_ / "out.txt");
  }
  EXPECT_EQ(exports[0], exports[1]);
  // The script really played: the cutter was built, then the queued press, and the queue is empty.
  for (const char* expected : {"\"FACILITY_LEVEL_1002\": 1", "\"FACILITY_LEVEL_1003\": 1", "\"FACILITY_STATE_1003\": 3",
                               "\"BuildData_Facility_1003_Glass\": 0", "\"FACILITY_RECORD_LIST\": \"{\\\"target\\\":[]}\""})
    EXPECT_NE(exports[0].find(expected), std::string::npos) << expected << "\n" << exports[0];
}

TEST_F(CarworksCliTest, AScriptedQuitEndsTheRun) {
  const fs::path script = dir_ / "quit.jsonl";
  Write(script, "{\"at\": 0.5, \"do\": \"Quit\"}\n{\"at\": 5, \"do\": \"Pause\"}\n");
  ASSERT_EQ(Run("--headless --dt 0.25 --script " + script.string() + " --data-dir " + (dir_ / "data").string()), 0)
      << Read(dir_ / "err.txt");
  EXPECT_NE(Read(dir_ / "err.txt").find("headless run ended after 2 frames"), std::string::npos) << Read(dir_ / "err.txt");
}

// The first session played by taps alone checks its own save keys; a broken expectation fails
// the run with status 1 and names the key and what it held.
TEST_F(CarworksCliTest, APlayByTapsRunPassesItsExpectationsAndAFailedOneExitsOne) {
  const std::string taps = std::string(CW_TEST_DATA_DIR) + "/scripts/play-by-taps.jsonl";
  ASSERT_EQ(Run("--headless --script " + taps + " --data-dir " + (dir_ / "ok").string()), 0) << Read(dir_ / "err.txt");
  EXPECT_EQ(Read(dir_ / "err.txt").find("does nothing"), std::string::npos) << "every tap landed";

  const fs::path broken = dir_ / "broken.jsonl";
  Write(broken, "{\"at\": 1.5, \"do\": \"Tap\", \"ui\": \"Win_MainWindow/Root/Button/BtnFac\"}\n"
                "{\"at\": 0, \"do\": \"Expect\", \"key\": \"FACILITY_LEVEL_1002\", \"equals\": 1}\n"
                "{\"at\": 0, \"do\": \"Quit\"}\n");
  ASSERT_EQ(Run("--headless --script " + broken.string() + " --data-dir " + (dir_ / "bad").string()), 1);
  EXPECT_NE(Read(dir_ / "err.txt").find("broken.jsonl:2: expected \"FACILITY_LEVEL_1002\" to be 1; it holds nothing"),
            std::string::npos)
      << Read(dir_ / "err.txt");
}

// Scroll the facility list, then tap the red close button: the rows scrolled up under it are out
// of view and must not take the tap (it once started a Metal Yard upgrade).
TEST_F(CarworksCliTest, ClosingAScrolledListStartsNothing) {
  const std::string script = std::string(CW_TEST_DATA_DIR) + "/scripts/scrolled-list-close.jsonl";
  ASSERT_EQ(Run("--headless --script " + script + " --data-dir " + (dir_ / "data").string()), 0) << Read(dir_ / "err.txt");
  EXPECT_EQ(Read(dir_ / "err.txt").find("does nothing"), std::string::npos) << Read(dir_ / "err.txt");
}

// Ctrl+C (SIGINT) or SIGTERM on a windowed game ends it through the quit path, as closing the
// window does: status 0, and the moment it stopped is stored, so it is not paid as time away.
TEST_F(CarworksCliTest, AStopSignalClosesTheWindowLikeItsCloseButton) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run under xvfb-run (tools/test.sh does)";
  for (const char* signal : {"INT", "TERM"}) {
    SCOPED_TRACE(signal);
    const fs::path data = dir_ / signal;
    // Signalled once play has begun: the offline tracker has stored its first time. The running
    // game holds the data folder, so the wait reads the store with SQLite's own shell, which takes
    // no Carworks lock.
    const std::string db = (data / "save.db").string();
    EXPECT_EQ(Run(std::string("--clock 1800000000 --data-dir ") + data.string() + " & pid=$!; for i in $(seq 600); do sqlite3 -readonly " +
                  db + " \"SELECT 1 FROM prefs WHERE key = 'OfflineDate'\" 2>/dev/null | grep -q 1 && break; sleep 0.2; done; kill -" +
                  signal + " $pid; wait $pid"),
              0)
        << Read(data / "carworks.log");
    EXPECT_NE(Read(data / "carworks.log").find("stop signal"), std::string::npos) << Read(data / "carworks.log");
    ASSERT_EQ(Run("save export --data-dir " + data.string()), 0);
    // Stored at the stop, a few minutes at most after the start clock even in a slow build.
    EXPECT_NE(Read(dir_ / "out.txt").find("\"OfflineDate\": \"1800000"), std::string::npos) << Read(dir_ / "out.txt");
  }
}

TEST_F(CarworksCliTest, ViewShowsATemplateAndWritesItsScreenshot) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: run under xvfb-run (tools/test.sh does)";
  const fs::path png = dir_ / "site.png";
  ASSERT_EQ(Run("view Prefab/Fixture/Site --frames 3 --screenshot " + png.string()), 0) << Read(dir_ / "err.txt");
  const std::string bytes = Read(png);
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  EXPECT_EQ(Run("view Prefab/Fixture/NoSuchThing --frames 1"), 1);
}

TEST_F(CarworksCliTest, TablesCheckPassesTheShippedTablesAndReportsABrokenOne) {
  EXPECT_EQ(Run("tables check"), 0) << Read(dir_ / "out.txt");
  const fs::path assets = dir_ / "assets";
  fs::create_directories(assets / "refdata");
  for (const char* t : {"facilitydata.txt", "carpart.txt", "units.txt"})
    fs::copy_file(fs::path(CW_ASSETS_DIR) / "refdata" / t, assets / "refdata" / t);
  // A car part ordering a material nobody makes.
  std::string carpart = Read(assets / "refdata" / "carpart.txt");
  const auto at = carpart.find("\n1001\t");
  ASSERT_NE(at, std::string::npos);
  const auto lineEnd = carpart.find('\n', at + 1);
  carpart.replace(at + 1, lineEnd - at - 1, "1001\tBody\tGlass;Banana\t5;5\t0");
  Write(assets / "refdata" / "carpart.txt", carpart);
  EXPECT_EQ(Run("tables check --assets " + assets.string()), 1);
  EXPECT_NE(Read(dir_ / "out.txt").find("carpart"), std::string::npos) << Read(dir_ / "out.txt");
}

TEST_F(CarworksCliTest, WithoutDesignTablesTheGameDoesNotStartAndKeepsTheSave) {
  const fs::path data = dir_ / "data";
  const std::string d = " --data-dir " + data.string();
  Write(dir_ / "save.json", "{\"CAR_RECORD_LIST\": \"{\\\"target\\\":[1002]}\", \"FACILITY_RECORD_LIST\": \"{\\\"target\\\":[1003]}\"}");
  ASSERT_EQ(Run("save import " + (dir_ / "save.json").string() + d), 0) << Read(dir_ / "err.txt");
  ASSERT_EQ(Run("save export" + d), 0);
  const std::string before = Read(dir_ / "out.txt");
  enum class Fault { Empty, Missing, Rejected };
  for (const char* table : {"facilitydata.txt", "carpart.txt"}) {
    for (Fault fault : {Fault::Empty, Fault::Missing, Fault::Rejected}) {
      SCOPED_TRACE(std::string(table) + (fault == Fault::Empty ? " empty" : fault == Fault::Missing ? " missing" : " rejected"));
      const fs::path assets = dir_ / "assets";
      fs::remove_all(assets);
      fs::copy(CW_ASSETS_DIR, assets, fs::copy_options::recursive);
      const fs::path file = assets / "refdata" / table;
      if (fault == Fault::Empty) Write(file, "");
      if (fault == Fault::Missing) fs::remove(file);
      if (fault == Fault::Rejected) {
        // A negative cost in the first data row's last column: the check rejects it.
        std::string text = Read(file);
        const auto row = text.find('\n', text.find('\n') + 1) + 1;
        const auto lastTab = text.rfind('\t', text.find('\n', row));
        text.replace(lastTab + 1, text.find('\n', row) - lastTab - 1, "-10");
        Write(file, text);
        ASSERT_EQ(Run("tables check --assets " + assets.string()), 1);
      }
      EXPECT_EQ(Run("--headless --seconds 2 --assets " + assets.string() + d), 1);
      const std::string err = Read(dir_ / "err.txt");
      EXPECT_NE(err.find("cannot start"), std::string::npos) << err;
      if (fault == Fault::Rejected) {
        EXPECT_NE(err.find("rejected by the table check"), std::string::npos) << err;
      }
      ASSERT_EQ(Run("save export" + d), 0);
      EXPECT_EQ(Read(dir_ / "out.txt"), before);
    }
  }
}

}  // namespace
