// The save store's write-ahead log: copied back into the file outside the commits, at the pause
// and at the quit, bounded however fast commits come, and safe to kill while a copy runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.hpp"
#include "core/LocalSave.hpp"
#include "core/SaveStore.hpp"
#include "game/GameSession.hpp"
#include "game/World.hpp"
#include "platform/log/Log.hpp"

namespace cw {
namespace {

namespace fs = std::filesystem;

std::string KeyOf(int i) { return "K" + std::to_string(i); }
// A few hundred bytes, so commits spread over several pages as a played save's do.
std::string ValueOf(int i) { return std::to_string(i) + std::string(static_cast<std::size_t>(200 + i % 300), 'v'); }

bool PutOne(SaveStore& store, int i) {
  std::string error;
  const std::string value = ValueOf(i);
  return store.Begin(&error) && store.Put(KeyOf(i % 500), SaveValueView{SaveValue::Kind::Text, 0, 0.0, value}, &error) && store.Commit(&error);
}

class SaveLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorld();
    eng::log::SetStderrEnabled(false);
  }
  void TearDown() override { eng::log::SetStderrEnabled(true); }
  cwtest::TempDir dir_{"savelog"};
  fs::path Db() const { return dir_.path() / LocalSave::kFileName; }
};

// Commits back to back, far faster than a checkpoint's file syncs: the log, and its file, stay
// within the limit, on the checkpoint thread and without one.
TEST_F(SaveLogTest, StaysBoundedWhenCommitsOutrunTheCopies) {
  constexpr SaveStore::CheckpointPolicy kPolicies[] = {{32, 128, true}, {32, 128, false}};
  for (const SaveStore::CheckpointPolicy& policy : kPolicies) {
    SCOPED_TRACE(policy.thread ? "checkpoint thread" : "checkpoints in the commits");
    fs::remove(Db());
    SaveStore store;
    std::string error;
    ASSERT_EQ(store.Open(Db().string(), SaveStore::Journal::Wal, SaveStore::Access::ReadWrite, &error, policy), SaveStore::OpenResult::Ok) << error;
    int most = 0;
    std::uintmax_t largest = 0;
    for (int i = 0; i < 4000; ++i) {
      ASSERT_TRUE(PutOne(store, i)) << i;
      most = std::max(most, store.LogFrames());
      std::error_code ec;
      largest = std::max(largest, fs::file_size(Db().string() + "-wal", ec));
    }
    EXPECT_GT(most, 0);
    // A commit adds a few frames past the limit before it waits.
    EXPECT_LE(most, policy.limitFrames + 8);
    EXPECT_LE(largest, static_cast<std::uintmax_t>(policy.limitFrames + 8) * (4096 + 24) + 32);
    SaveEntries rows;
    ASSERT_TRUE(store.ReadAll(&rows, &error)) << error;
    ASSERT_EQ(rows.size(), 500u);
    EXPECT_EQ(rows.front().second.s, ValueOf(3500));  // "K0", last written by commit 3500
    EXPECT_TRUE(store.IntegrityOk());
  }
}

// At the pause the log is copied back: the database file alone (a phone that kills the paused
// app, then loses the log) holds every key. At the quit the log is folded in and removed.
TEST_F(SaveLogTest, ThePauseCopiesTheLogBackAndTheQuitRemovesIt) {
  SessionConfig c;
  c.dataDir = dir_.path() / "data";
  c.assets = CW_ASSETS_DIR;
  c.hostName = "headless";
  GameSession session(c);
  ASSERT_TRUE(session.Start());
  session.RunFrames(1.0f / 60.0f, 600);
  LocalSave::SetInt("PAUSE_PROBE", 42);
  session.Pause(true);
  LocalSave::SettleLog();
  const fs::path alone = dir_.path() / "alone";
  fs::create_directories(alone);
  fs::copy_file(c.dataDir / LocalSave::kFileName, alone / LocalSave::kFileName);
  {
    SaveStore copy;
    std::string error;
    ASSERT_EQ(copy.Open((alone / LocalSave::kFileName).string(), SaveStore::Journal::Wal, SaveStore::Access::ReadWrite, &error),
              SaveStore::OpenResult::Ok)
        << error;
    SaveEntries rows;
    ASSERT_TRUE(copy.ReadAll(&rows, &error)) << error;
    EXPECT_EQ(rows, LocalSave::Entries());
  }
  session.Pause(false);
  session.RunFrames(1.0f / 60.0f, 60);
  session.Quit();
  session.Shutdown();
  EXPECT_FALSE(fs::exists(c.dataDir / (std::string(LocalSave::kFileName) + "-wal")));
}

// The child commits as fast as it can with a checkpoint asked for every few frames; it is killed
// at random moments, many of them in the middle of a copy. Every commit it acknowledged is there.
[[noreturn]] void Writer(const fs::path& db, int first, int ackFd) {
  eng::log::SetStderrEnabled(false);
  SaveStore store;
  std::string error;
  if (store.Open(db.string(), SaveStore::Journal::Wal, SaveStore::Access::ReadWrite, &error, {4, 64, true}) != SaveStore::OpenResult::Ok) ::_exit(2);
  for (int i = first;; ++i) {
    std::string e;
    const std::string value = ValueOf(i);
    if (!(store.Begin(&e) && store.Put(KeyOf(i), SaveValueView{SaveValue::Kind::Text, 0, 0.0, value}, &e) && store.Commit(&e))) ::_exit(3);
    if (::write(ackFd, &i, sizeof i) != sizeof i) ::_exit(4);
  }
}

TEST_F(SaveLogTest, AKillDuringTheCopiesLosesNoCommit) {
  std::mt19937 rng(20261226u);
  // Each round waits for a number of acknowledged commits, not for a time, so a loaded machine
  // still fills the log; the extra moment before the kill lands it anywhere, copies included.
  std::uniform_int_distribution<int> commitsBeforeKill(12, 40);
  std::uniform_int_distribution<int> killAfterUs(0, 3000);
  int next = 0;  // the first key of the next round: rounds write on where the last one stopped
  for (int round = 0; round < 20; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      Writer(Db(), next, fds[1]);
    }
    ::close(fds[1]);
    int acked = next - 1, got = 0;
    for (int seen = 0, wanted = commitsBeforeKill(rng); seen < wanted && ::read(fds[0], &got, sizeof got) == sizeof got; ++seen) acked = got;
    std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(rng)));
    ::kill(pid, SIGKILL);
    while (::read(fds[0], &got, sizeof got) == sizeof got) acked = got;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the writer stopped by itself (" << status << ")";

    SaveStore store;
    std::string error;
    ASSERT_EQ(store.Open(Db().string(), SaveStore::Journal::Wal, SaveStore::Access::ReadWrite, &error), SaveStore::OpenResult::Ok)
        << "round " << round << ": " << error;
    ASSERT_TRUE(store.IntegrityOk()) << "round " << round;
    SaveEntries rows;
    ASSERT_TRUE(store.ReadAll(&rows, &error)) << error;
    std::vector<bool> found(static_cast<std::size_t>(acked + 2), false);
    for (const auto& [key, v] : rows) {
      const int i = std::stoi(key.substr(1));
      if (i <= acked + 1) found[static_cast<std::size_t>(i)] = v.s == ValueOf(i);
    }
    for (int i = 0; i <= acked; ++i) ASSERT_TRUE(found[static_cast<std::size_t>(i)]) << "round " << round << ": key " << i << " lost";
    next = acked + 1;
    // One commit may have reached the file before the kill took its acknowledgement.
    if (next < static_cast<int>(found.size()) && found[static_cast<std::size_t>(next)]) ++next;
  }
  EXPECT_GT(next, 200);  // the rounds committed enough to fill and copy the log many times
}

}  // namespace
}  // namespace cw
