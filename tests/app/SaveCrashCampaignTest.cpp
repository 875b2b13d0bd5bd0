// The real executable is killed while it plays a busy session: at chosen commits of its save
// store (the store's own kill switch) and at random moments (SIGKILL from outside). After every
// kill the store must be sound, the game must start on it, and what it holds must be a state some
// game could reach: no saved value the restore guards would have to mend.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "core/LocalSave.hpp"
#include "core/SaveStore.hpp"
#include "economy/CurrencyMgr.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/log/Log.hpp"
#include "refdata/RefDataMgr.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Five minutes of the busiest play a script can give (the same session as tools/busy_script.py):
// every second each facility and car part is offered its start, a unit of glass and metal goes
// to every facility each quarter second, and every two seconds the building car part is finished
// by a reward and the showcase is left when it can be; focus is lost every minute. With the
// shipped tables that is several cars and some thirty facility builds: every kind of write the
// game makes, and every kind of frame that writes several values together.
std::string BusyScript() {
  std::ostringstream out;
  int k = 0;
  for (double t = 0.25; t < 300.0; t += 0.25, ++k) {
    const std::string at = "{\"at\":" + std::to_string(t) + ",";
    if (k % 4 == 0) {
      for (int f = 1000; f < 1010; ++f) out << at << "\"do\":\"StartBuild\",\"facility\":" << f << "}\n";
      for (int p = 1001; p <= 1008; ++p) out << at << "\"do\":\"StartCarPart\",\"part\":" << p << "}\n";
    }
    for (int f = 1000; f < 1010; ++f)
      for (const char* m : {"Glass", "Metal"}) out << at << "\"do\":\"Deliver\",\"facility\":" << f << ",\"currency\":\"" << m << "\",\"count\":1}\n";
    if (k % 8 == 7) out << at << "\"do\":\"RewardCarPart\"}\n" << at << "\"do\":\"LeaveShowcase\"}\n";
    if (k % 240 == 239) out << at << "\"do\":\"Focus\",\"focused\":false}\n" << at << "\"do\":\"Focus\",\"focused\":true}\n";
  }
  out << "{\"at\":300,\"do\":\"Quit\"}\n";
  return out.str();
}

class SaveCrashCampaignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("cw_crash_campaign_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "busy.jsonl") << BusyScript();
  }
  void TearDown() override {
    cw::LocalSave::Close();
    fs::remove_all(dir_);
  }

  fs::path Data() const { return dir_ / "data"; }

  // Starts carworks with `args`; its output goes to files. `killAfterCommits` > 0 arms the store's
  // kill switch.
  // `extraEnv` ("NAME=value") is added to the environment; the output goes to `outFile`.
  pid_t Spawn(const std::vector<std::string>& args, long killAfterCommits, const std::string& extraEnv = "",
              const std::string& outFile = "out.txt") {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (!std::string(*e).starts_with(cw::LocalSave::kCrashAfterCommitsEnv) && !std::string(*e).starts_with(cw::SaveStore::kFullEveryCommitsEnv))
        env.emplace_back(*e);
    if (killAfterCommits > 0) env.push_back(std::string(cw::LocalSave::kCrashAfterCommitsEnv) + "=" + std::to_string(killAfterCommits));
    if (!extraEnv.empty()) env.push_back(extraEnv);
    std::vector<std::string> argv{CW_CARWORKS_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> a, e;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    for (auto& s : env) e.push_back(s.data());
    e.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const std::string out = (dir_ / outFile).string();
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, a[0], &files, nullptr, a.data(), e.data());
    posix_spawn_file_actions_destroy(&files);
    return rc == 0 ? pid : -1;
  }
  static int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }
  std::vector<std::string> PlayArgs() const {
    return {"--headless", "--seed", "3", "--clock", "1800000000", "--script", (dir_ / "busy.jsonl").string(), "--data-dir", Data().string()};
  }

  // The store after a kill: sound, and the game starts on it without mending anything. Checked on
  // a copy, so the next round plays on exactly what the kill left.
  void ExpectAReachableState(const std::string& round) {
    SCOPED_TRACE(round);
    const fs::path copy = dir_ / "check";
    fs::remove_all(copy);
    fs::create_directories(copy);
    for (const char* suffix : {"", "-wal"})
      if (fs::exists(Data().string() + "/save.db" + suffix)) fs::copy_file(Data().string() + "/save.db" + suffix, copy.string() + "/save.db" + suffix);

    cw::ResetWorld();
    eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
    cw::RefDataMgr::Instance().InitBasic();
    ASSERT_TRUE(cw::LocalSave::Open(copy / cw::LocalSave::kFileName));
    ASSERT_TRUE(cw::LocalSave::IntegrityOk());
    eng::log::LogCapture log;
    cw::CurrencyMgr::Instance().Init();
    cw::FacilityMgr::Instance().Init();
    cw::CarMgr::Instance().Init();
    // Every guard that mends a saved value logs an error: none may fire.
    for (const std::string& e : log.Messages(eng::log::Level::Error)) ADD_FAILURE() << "restart mended: " << e;

    for (const cw::FacilityData* f : cw::FacilityMgr::Instance().FacilityDataList()) {
      EXPECT_GE(f->Level(), 0);
      EXPECT_LE(f->Level(), f->MaxLevel());
    }
    EXPECT_LE(cw::FacilityMgr::Instance().ScheduleList().size(), static_cast<std::size_t>(cw::FacilityMgr::MAX_SCHEDULE));
    // Parts are built one after another: the built ones are the first ones.
    const auto& parts = cw::CarMgr::Instance().CarPartDataList();
    bool gap = false;
    for (const cw::CarPartData* p : parts) {
      const bool built = p->State() == cw::BuildingState::BuildOver;
      EXPECT_FALSE(built && gap) << "part " << p->CarIndex() << " is built after a part that is not";
      gap = gap || !built;
      // A built part was paid in full at the current car level (not at the level before).
      if (built) {
        for (const auto& [material, record] : p->BuildDataDic()) EXPECT_EQ(record->BuildCount(), record->CostCount()) << "part " << p->CarIndex();
      }
    }
    EXPECT_LE(cw::CarMgr::Instance().ScheduleList().size(), static_cast<std::size_t>(cw::CarMgr::MAX_SCHEDULE));
    EXPECT_GE(cw::CarMgr::Instance().CarLevelKey(), 1);
    cw::LocalSave::Close();
    cw::ResetWorld();

    // And the game itself starts on what the kill left.
    const pid_t pid = Spawn({"--headless", "--frames", "30", "--data-dir", Data().string()}, 0);
    ASSERT_GT(pid, 0);
    const int status = Wait(pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "restart failed with status " << status;
  }

  // The store of `data` as `carworks save export` writes it.
  std::string ExportOf(const fs::path& data) {
    const pid_t pid = Spawn({"save", "export", (dir_ / "export.json").string(), "--data-dir", data.string()}, 0, "", "export.txt");
    EXPECT_GT(pid, 0);
    const int status = Wait(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read(dir_ / "export.txt");
    return Read(dir_ / "export.json");
  }
  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

long CommitsOfTheLastRun(const fs::path& log) {
  std::ifstream in(log);
  long commits = -1;
  for (std::string line; std::getline(in, line);)
    if (const auto at = line.find("LocalSave: "); at != std::string::npos && line.find(" transactions committed") != std::string::npos)
      commits = std::stol(line.substr(at + 11));
  return commits;
}

TEST_F(SaveCrashCampaignTest, KilledAtChosenCommitsTheStoreAlwaysHoldsTheEndOfAFrame) {
  // An unarmed run tells how many commits the session makes.
  const pid_t full = Spawn(PlayArgs(), 0);
  ASSERT_GT(full, 0);
  const int fullStatus = Wait(full);
  ASSERT_TRUE(WIFEXITED(fullStatus) && WEXITSTATUS(fullStatus) == 0);
  const long total = CommitsOfTheLastRun(Data() / "carworks.log");
  ASSERT_GT(total, 200) << "the session hardly saved anything; the kills would test nothing";
  ExpectAReachableState("after the unarmed run");

  // Kills spread over the whole session (several cars, every facility's builds), plus a run of
  // consecutive commits in its middle; each round plays the session from a new game.
  std::vector<long> ks;
  for (int i = 1; i <= 30; ++i) ks.push_back(std::max(1L, total * i / 31));
  for (long k = total / 2; k < total / 2 + 20; ++k) ks.push_back(k);
  int kills = 0;
  for (const long k : ks) {
    fs::remove_all(Data());
    const pid_t pid = Spawn(PlayArgs(), k);
    ASSERT_GT(pid, 0);
    const int status = Wait(pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "k=" << k << " status " << status;
    ++kills;
    ExpectAReachableState("killed after commit " + std::to_string(k));
  }
  std::printf("[ campaign ] %d kills at chosen commits of %ld; every store sound and restartable\n", kills, total);
}

TEST_F(SaveCrashCampaignTest, KilledFromOutsideAtRandomMomentsTheStoreStaysSound) {
  // Kill moments spread over the time a whole run takes on this machine; a round that ends before
  // its kill shortens the spread (the machine is busier than when it was measured), so the loop
  // reaches its kills however loaded the machine is.
  const auto begin = std::chrono::steady_clock::now();
  const pid_t whole = Spawn(PlayArgs(), 0);
  ASSERT_GT(whole, 0);
  Wait(whole);
  long maxDelayUs = std::max<long>(
      2000, static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin).count()) * 9 / 10);
  std::mt19937 rng(20261224u);
  constexpr int kKills = 50;
  int kills = 0, rounds = 0;
  for (; kills < kKills && rounds < 4 * kKills; ++rounds) {
    const long delay = std::uniform_int_distribution<long>(1000, std::max(1001L, maxDelayUs))(rng);
    const pid_t pid = Spawn(PlayArgs(), 0);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    ::kill(pid, SIGKILL);
    const int status = Wait(pid);
    if (WIFSIGNALED(status)) ++kills;
    else maxDelayUs = maxDelayUs * 4 / 5;
    ExpectAReachableState("SIGKILL round " + std::to_string(rounds));
  }
  EXPECT_EQ(kills, kKills) << "in " << rounds << " rounds";
  std::printf("[ campaign ] %d runs killed by SIGKILL in %d rounds; every store sound and restartable\n", kills, rounds);
}

TEST_F(SaveCrashCampaignTest, ADiskFullAtEveryKthCommitLosesNoFrameAndMixesNone) {
  // Every k-th commit finds the disk full (the store's own file layer fails its writes with
  // SQLITE_FULL); the next commits carry its changes. However often that happens, the store must
  // hold the end of some frame at all times, and once the last commit gets through, exactly what
  // an undisturbed game saved.
  const pid_t whole = Spawn(PlayArgs(), 0);
  ASSERT_GT(whole, 0);
  const int wholeStatus = Wait(whole);
  ASSERT_TRUE(WIFEXITED(wholeStatus) && WEXITSTATUS(wholeStatus) == 0);
  const std::string undisturbed = ExportOf(Data());
  ASSERT_FALSE(undisturbed.empty());
  int runs = 0, equal = 0;
  for (const long k : {2L, 3L, 4L, 5L, 7L, 10L, 16L, 25L, 40L, 64L, 100L, 250L}) {
    fs::remove_all(Data());
    const pid_t pid = Spawn(PlayArgs(), 0, std::string(cw::SaveStore::kFullEveryCommitsEnv) + "=" + std::to_string(k));
    ASSERT_GT(pid, 0);
    const int status = Wait(pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "k=" << k << " status " << status;
    ++runs;
    const std::string log = Read(Data() / "carworks.log");
    EXPECT_NE(log.find("database or disk is full"), std::string::npos) << "k=" << k << ": no commit failed";
    EXPECT_NE(log.find("progress is saved again"), std::string::npos) << "k=" << k;
    ExpectAReachableState("disk full at every " + std::to_string(k) + "th commit");
    if (log.find("could not be saved") == std::string::npos) {
      EXPECT_EQ(ExportOf(Data()), undisturbed) << "k=" << k;
      ++equal;
    }
  }
  std::printf("[ campaign ] %d runs with the disk full at every k-th commit (k 2..250); every store sound and restartable, "
              "%d equal to the undisturbed game's\n",
              runs, equal);
}

TEST_F(SaveCrashCampaignTest, OneProcessPerDataFolder) {
  // A game plays (unbounded, at real-time pace); a second game, an import and a simulation
  // continuing from its folder are refused, naming the folder, and nothing they had is written.
  std::ofstream(dir_ / "import.json") << "{\"IMPORTED\": 1}";
  const pid_t game = Spawn({"--headless", "--clock", "1800000000", "--data-dir", Data().string()}, 0, "", "first.txt");
  ASSERT_GT(game, 0);
  for (int i = 0; i < 200 && Read(Data() / "carworks.log").find("SwitchState Loading -> Main") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  struct Case {
    const char* what;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"a second game", {"--headless", "--frames", "30", "--data-dir", Data().string()}},
      {"save import", {"save", "import", (dir_ / "import.json").string(), "--data-dir", Data().string()}},
      {"save reset", {"save", "reset", "--data-dir", Data().string()}},
      {"sim continuing the game", {"sim", "--hours", "0.01", "--data-dir", Data().string()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const pid_t pid = Spawn(c.args, 0, "", "second.txt");
    ASSERT_GT(pid, 0);
    const int status = Wait(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    const std::string said = Read(dir_ / "second.txt");
    EXPECT_NE(said.find("is in use by another Carworks process"), std::string::npos) << said;
    EXPECT_NE(said.find(Data().string()), std::string::npos) << said;
  }
  ::kill(game, SIGTERM);
  const int status = Wait(game);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first game was disturbed: " << status;
  // The first one's store is its own: sound, not reset, nothing imported.
  const std::string saved = ExportOf(Data());
  EXPECT_EQ(saved.find("IMPORTED"), std::string::npos);
  EXPECT_NE(saved.find("OfflineDate"), std::string::npos);
  ExpectAReachableState("after the refused processes");
}

TEST_F(SaveCrashCampaignTest, ARealDiskThatFillsAndFreesAgainLosesNothing) {
  // A 2 MB file system under the data folder: a game plays on it at its own pace, the disk is
  // filled to the last byte until a commit fails, then freed. The game must say so, save again
  // once it can, and quit on a sound store.
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root; skipped";
  fs::create_directories(Data());
  if (::mount("tmpfs", Data().c_str(), "tmpfs", 0, "size=2m") != 0) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{Data()};
  const pid_t game = Spawn({"--headless", "--clock", "1800000000", "--data-dir", Data().string()}, 0);
  ASSERT_GT(game, 0);
  auto waitFor = [&](const char* text, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      if (Read(dir_ / "out.txt").find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  ASSERT_TRUE(waitFor("SwitchState Loading -> Main", 10));
  {
    std::ofstream filler(Data() / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
  }
  // "OfflineDate" is written every 5 s while playing: the next commit finds no space.
  EXPECT_TRUE(waitFor("progress is not being kept", 15)) << Read(dir_ / "out.txt");
  fs::remove(Data() / "filler");
  EXPECT_TRUE(waitFor("progress is being saved again", 15));
  ::kill(game, SIGTERM);
  const int status = Wait(game);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Read(dir_ / "out.txt").find("could not be saved"), std::string::npos);
  ExpectAReachableState("after the disk filled and freed");
}

}  // namespace
