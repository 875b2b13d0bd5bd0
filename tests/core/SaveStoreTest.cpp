// The store file under damage, rights and links: a damaged store is never loaded as if sound, a
// read-only one is read and never written, a link is never written through.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "ProcessRun.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "core/LocalSave.hpp"
#include "core/Notices.hpp"
#include "core/SaveStore.hpp"
#include "game/World.hpp"
#include "platform/log/Log.hpp"

namespace cw {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void WriteBytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes; }

class SaveStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorld();
    eng::AssetRoot::SetRoot(CW_ASSETS_DIR);  // the notices' texts
    eng::log::SetStderrEnabled(false);
    dir_ = fs::temp_directory_path() / ("cw_store_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    LocalSave::Close();
    eng::log::SetStderrEnabled(true);
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    ::chmod(dir_.c_str(), 0755);
    fs::remove_all(dir_);
  }
  fs::path Db() const { return dir_ / LocalSave::kFileName; }
  // A store as a few cars of play leave it: some hundred keys over several pages, log folded in.
  void MakeStore() {
    ASSERT_TRUE(LocalSave::Open(Db()));
    LocalSave::SetFrameGrouping(true);
    for (int i = 0; i < 300; ++i) {
      LocalSave::SetInt("BuildData_Facility_" + std::to_string(1000 + i) + "_Glass", i * 7);
      LocalSave::SetString("TEXT_" + std::to_string(i), std::string(static_cast<std::size_t>(i % 40), 'x'));
    }
    LocalSave::SetList<int>("CAR_RECORD_LIST", {1001, 1002});
    LocalSave::Close();
  }
  int BrokenAside() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir_)) n += e.path().filename().string().starts_with("save.db.broken-");
    return n;
  }
  fs::path dir_;
  bool mounted_ = false;
};

TEST_F(SaveStoreTest, ADamagedStoreIsNeverLoadedAsSound) {
  MakeStore();
  const std::string sound = Bytes(Db());
  ASSERT_GT(sound.size(), 8000u);
  SaveEntries original;
  {
    SaveStore s;
    ASSERT_EQ(s.Open(Db().string(), SaveStore::Journal::Wal, SaveStore::Access::ReadOnly, nullptr), SaveStore::OpenResult::ReadOnly);
    ASSERT_TRUE(s.ReadAll(&original, nullptr));
  }
  std::mt19937 rng(21);
  int truncations = 0, changes = 0, changesRefused = 0;
  for (int round = 0; round < 200; ++round) {
    const bool truncate = round % 2 == 0;
    std::string bytes = sound;
    if (truncate) {
      bytes.resize(std::uniform_int_distribution<std::size_t>(1, sound.size() - 1)(rng));
    } else {
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, sound.size() - 1)(rng);
      bytes[at] = static_cast<char>(bytes[at] ^ std::uniform_int_distribution<int>(1, 255)(rng));
    }
    SCOPED_TRACE((truncate ? "cut to " : "byte changed, round ") + std::to_string(truncate ? bytes.size() : round));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    WriteBytes(Db(), bytes);
    // What `save export` reads: a refused store, or rows that are all there.
    SaveStore reader;
    SaveEntries rows;
    const auto r = reader.Open(Db().string(), SaveStore::Journal::Wal, SaveStore::Access::ReadOnly, nullptr);
    const bool readable = r == SaveStore::OpenResult::ReadOnly && reader.ReadAll(&rows, nullptr);
    reader.Close();
    EXPECT_EQ(Bytes(Db()), bytes) << "a read-only open wrote to the file";
    if (truncate) {
      ++truncations;
      EXPECT_FALSE(readable) << "a cut store was read as sound";
    } else {
      ++changes;
      changesRefused += !readable;
      // Not caught only where the change left the structure sound (a value's own bytes, free
      // space): then every key is still there.
      if (readable) {
        ASSERT_EQ(rows.size(), original.size());
        for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_FALSE(rows[i].first.empty());
      }
    }
    // The game moves whatever it cannot trust aside, tells the player, and starts afresh.
    notices::Clear();
    const auto game = LocalSave::OpenForGame(Db());
    if (!readable) {
      // A change of the application id makes it another program's database: left alone.
      EXPECT_TRUE(game == LocalSave::OpenResult::Broken || (!truncate && game == LocalSave::OpenResult::Foreign));
      EXPECT_EQ(BrokenAside(), game == LocalSave::OpenResult::Broken ? 1 : 0);
      EXPECT_EQ(notices::Posted().size(), 1u);
      EXPECT_TRUE(LocalSave::Entries().empty());
    }
    LocalSave::Close();
  }
  std::printf("[ store ] %d truncations all refused; %d byte changes, %d refused, the rest structurally sound\n", truncations, changes,
              changesRefused);
}

TEST_F(SaveStoreTest, AReadOnlyStoreIsPlayedFromMemoryAndNeverWritten) {
  MakeStore();
  // Read-only as the system says it: rights for a user, a read-only mount for root (who may
  // write through rights).
  if (::geteuid() != 0) {
    ::chmod(Db().c_str(), 0444);
    ::chmod(dir_.c_str(), 0555);
  } else {
    const std::string keep = Bytes(Db());
    if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=4m") != 0) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    mounted_ = true;
    WriteBytes(Db(), keep);
    ASSERT_EQ(::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
  }
  const std::string before = Bytes(Db());
  eng::log::LogCapture log;
  EXPECT_EQ(LocalSave::OpenForGame(Db()), LocalSave::OpenResult::ReadOnly) << ::testing::PrintToString(log.Messages());
  EXPECT_EQ(LocalSave::GetInt("BuildData_Facility_1003_Glass", -1), 21) << "the stored progress is shown";
  EXPECT_FALSE(LocalSave::Keeping());
  ASSERT_EQ(notices::Posted().size(), 1u);
  EXPECT_NE(notices::Posted()[0].find("read-only"), std::string::npos);
  EXPECT_EQ(notices::Posted()[0].find(dir_.string()), std::string::npos) << "the folder is named in the log, not on screen";
  LocalSave::SetFrameGrouping(true);
  LocalSave::SetInt("BuildData_Facility_1003_Glass", 99);
  LocalSave::CommitFrame();
  EXPECT_EQ(LocalSave::GetInt("BuildData_Facility_1003_Glass", -1), 99) << "play goes on in memory";
  LocalSave::Close();
  EXPECT_EQ(Bytes(Db()), before);
  EXPECT_EQ(BrokenAside(), 0);
}

TEST_F(SaveStoreTest, ALinkedStoreIsNeverWrittenThrough) {
  MakeStore();
  const fs::path elsewhere = dir_ / "elsewhere.db";
  fs::rename(Db(), elsewhere);
  fs::create_symlink(elsewhere, Db());
  const std::string before = Bytes(elsewhere);
  std::string error;
  EXPECT_EQ(LocalSave::OpenChecked(Db(), &error), LocalSave::OpenResult::Failed);
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
  LocalSave::Close();
  EXPECT_EQ(LocalSave::OpenForGame(Db()), LocalSave::OpenResult::Failed);
  ASSERT_EQ(notices::Posted().size(), 1u);
  // Why is in the log (the error above); the player is told in plain words.
  EXPECT_EQ(notices::Posted()[0].find(dir_.string()), std::string::npos) << notices::Posted()[0];
  LocalSave::SetInt("CAR_LEVEL_KEY", 5);
  LocalSave::Close();
  EXPECT_EQ(Bytes(elsewhere), before);
  EXPECT_TRUE(fs::is_symlink(Db()));
}

TEST_F(SaveStoreTest, SaveExportReadsWithoutWritingAndRefusesADamagedStore) {
  MakeStore();
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  const std::string export_ = std::string(CW_CARWORKS_EXE) + " save export --data-dir " + dir_.string();
  const std::string sound = Bytes(Db());
  ASSERT_EQ(cwtest::RunCommand(export_, out), 0) << cwtest::ReadFile(out / "err.txt");
  EXPECT_NE(cwtest::ReadFile(out / "out.txt").find("\"CAR_RECORD_LIST\""), std::string::npos);
  EXPECT_EQ(Bytes(Db()), sound) << "export changed the store file";
  // Cut where a store's last pages are gone (the size that once exported {"": ""}).
  for (const std::size_t size : {sound.size() / 2, std::size_t{5000}, sound.size() - 100}) {
    SCOPED_TRACE("cut to " + std::to_string(size));
    WriteBytes(Db(), sound.substr(0, size));
    EXPECT_EQ(cwtest::RunCommand(export_, out), 1);
    EXPECT_EQ(cwtest::ReadFile(out / "out.txt"), "");
    EXPECT_NE(cwtest::ReadFile(out / "err.txt").find("cannot open the save store"), std::string::npos);
  }
}

}  // namespace
}  // namespace cw
