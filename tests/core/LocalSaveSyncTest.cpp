/*
 * Opens a LocalSave store with a rollback journal in a temporary folder and judges it from
 * outside: by its transaction counter, by the folder's listing and by a plain file copy opened as
 * a store of its own. LocalSave is reached through static calls, so one open store serves the
 * whole process. Each test therefore opens its own path, and the fixture closes the store before
 * deleting the folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/LocalSave.hpp"
#include "game/World.hpp"

namespace cw {
namespace {

namespace fs = std::filesystem;

// What a host that copies the store elsewhere after commits (the browser's storage sync) relies
// on: the committed-transaction count moves with every commit and only then, and a
// rollback-journal store is the one file between commits.
class LocalSaveSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorld();
    // Process id plus test name keeps test processes that run at the same time out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("cw_sync_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override {
    LocalSave::Close();
    fs::remove_all(dir_);
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    return out;
  }
  fs::path dir_;
};

// The steps share one store and run in order, so each write has something to change: the sets add
// new keys, ReplaceAll brings in Gold, and DeleteAll still finds Gold to remove.
TEST_F(LocalSaveSyncTest, EveryChangeIsACommitAndReadsAreNot) {
  ASSERT_EQ(LocalSave::OpenChecked(dir_ / LocalSave::kFileName, nullptr, LocalSave::Journal::Rollback), LocalSave::OpenResult::Ok);
  const struct {
    const char* what;
    std::function<void()> run;
    bool changes;
  } steps[] = {
      {"SetInt", [] { LocalSave::SetInt("CAR_LEVEL_KEY", 2); }, true},
      {"SetFloat", [] { LocalSave::SetFloat("F", 0.5f); }, true},
      {"SetString", [] { LocalSave::SetString("OfflineDate", "1700000000"); }, true},
      {"SetList", [] { LocalSave::SetList<int>("FACILITY_RECORD_LIST", {1002}); }, true},
      {"ReplaceAll", [] { ASSERT_TRUE(LocalSave::ReplaceAll({{"Gold", {LocalSave::Kind::Int, 5, 0.0, ""}}}, nullptr)); }, true},
      {"DeleteAll", [] { LocalSave::DeleteAll(); }, true},
      {"reads", [] {
         (void)LocalSave::GetInt("CAR_LEVEL_KEY", 1);
         (void)LocalSave::GetList<int>("FACILITY_RECORD_LIST");
         (void)LocalSave::HasKey("Gold");
         (void)LocalSave::Entries();
       }, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    const std::int64_t before = LocalSave::CommittedTransactions();
    step.run();
    EXPECT_EQ(LocalSave::CommittedTransactions() != before, step.changes);
  }
}

TEST_F(LocalSaveSyncTest, ARollbackJournalStoreIsOneFileBetweenCommits) {
  const fs::path db = dir_ / LocalSave::kFileName;
  ASSERT_EQ(LocalSave::OpenChecked(db, nullptr, LocalSave::Journal::Rollback), LocalSave::OpenResult::Ok);
  LocalSave::SetInt("FACILITY_LEVEL_1002", 1);
  LocalSave::SetList<int>("CAR_RECORD_LIST", {1001, 1002});
  // What a copy taken now holds is everything committed: no journal or log file beside it.
  EXPECT_EQ(Files(), std::vector<std::string>{LocalSave::kFileName});
  // The copy lies beside dir_, out of reach of TearDown's remove_all, so the test deletes it
  // itself at the end.
  const fs::path copy = dir_.parent_path() / (dir_.filename().string() + "_copy.db");
  fs::copy_file(db, copy, fs::copy_options::overwrite_existing);
  // The copy was taken while the store was still open. Closing the store and opening the copy
  // means the values below can come only from the copied file.
  LocalSave::Close();
  ASSERT_EQ(LocalSave::OpenChecked(copy, nullptr, LocalSave::Journal::Rollback), LocalSave::OpenResult::Ok);
  EXPECT_EQ(LocalSave::GetInt("FACILITY_LEVEL_1002", 0), 1);
  EXPECT_EQ(LocalSave::GetList<int>("CAR_RECORD_LIST"), (std::vector<int>{1001, 1002}));
  LocalSave::Close();
  fs::remove(copy);
}

}  // namespace
}  // namespace cw
