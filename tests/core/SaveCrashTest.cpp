// A writer process is killed with SIGKILL at random moments; every key it acknowledged as set
// must read back intact and the database must stay consistent.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.hpp"
#include "core/LocalSave.hpp"
#include "game/World.hpp"
#include "platform/log/Log.hpp"

namespace cw {
namespace {

namespace fs = std::filesystem;

// Key number i of round r holds one of the four value kinds, chosen by i.
std::string KeyOf(int round, int i) { return "R" + std::to_string(round) + "_K" + std::to_string(i); }
int IntOf(int round, int i) { return round * 100003 + i * 7 + 1; }
std::string TextOf(int round, int i) { return "text " + std::to_string(round) + "/" + std::to_string(i) + " 值"; }
std::vector<int> ListOf(int round, int i) { return {round, i, i + 1}; }

void WriteKey(int round, int i) {
  const std::string key = KeyOf(round, i);
  switch (i % 4) {
    case 0: LocalSave::SetInt(key, IntOf(round, i)); break;
    case 1: LocalSave::SetFloat(key, static_cast<float>(i) + 0.25f); break;
    case 2: LocalSave::SetString(key, TextOf(round, i)); break;
    default: LocalSave::SetList<int>(key, ListOf(round, i)); break;
  }
}

bool KeyIntact(int round, int i) {
  const std::string key = KeyOf(round, i);
  switch (i % 4) {
    case 0: return LocalSave::GetInt(key, -1) == IntOf(round, i);
    case 1: return LocalSave::GetFloat(key, -1.0f) == static_cast<float>(i) + 0.25f;
    case 2: return LocalSave::GetString(key, "") == TextOf(round, i);
    default: return LocalSave::GetList<int>(key) == ListOf(round, i);
  }
}

// The child: open the store, write keys forever, acknowledge each one after its set returned.
[[noreturn]] void Writer(const fs::path& db, int round, int ackFd) {
  eng::log::SetStderrEnabled(false);
  LocalSave::Open(db);
  for (std::int32_t i = 0;; ++i) {
    WriteKey(round, i);
    if (::write(ackFd, &i, sizeof i) != sizeof i) ::_exit(3);
  }
}

TEST(SaveCrashTest, KilledWriterLosesNoAcknowledgedKey) {
  ResetWorld();
  const cwtest::TempDir dir("crash");
  const fs::path db = dir / LocalSave::kFileName;
  LocalSave::Close();

  std::mt19937 rng(20240611u);
  std::uniform_int_distribution<int> killAfterUs(0, 15000);
  std::vector<int> acknowledged;  // per round: number of keys acknowledged
  constexpr int kRounds = 60;
  for (int round = 0; round < kRounds; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      Writer(db, round, fds[1]);
    }
    ::close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself in round " << round;
    // Drain every acknowledgement the writer managed to send before it died.
    int count = 0;
    std::int32_t ack = 0;
    while (::read(fds[0], &ack, sizeof ack) == sizeof ack) {
      ASSERT_EQ(ack, count);
      ++count;
    }
    ::close(fds[0]);
    acknowledged.push_back(count);

    ASSERT_TRUE(LocalSave::Open(db));
    ASSERT_TRUE(LocalSave::IntegrityOk()) << "round " << round;
    for (int r = 0; r <= round; ++r)
      for (int i = 0; i < acknowledged[static_cast<std::size_t>(r)]; ++i)
        ASSERT_TRUE(KeyIntact(r, i)) << KeyOf(r, i) << " after the kill in round " << round;
    LocalSave::Close();
  }
  int total = 0;
  for (int n : acknowledged) total += n;
  EXPECT_GT(total, kRounds) << "the writer hardly wrote anything; the kills tested nothing";
}

}  // namespace
}  // namespace cw
