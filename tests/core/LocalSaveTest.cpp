/*
 * Checks the LocalSave key-value store through its static calls: what survives a reopen, how wrong
 * kinds and malformed lists read, when sets reach the file, and what happens when the file is
 * foreign, damaged or locked. Tests that need a file take its path from the fixture; the others
 * set values straight after ResetWorld. Raw SQLite connections play the other process, while
 * captured log lines and posted notices show what the maintainer and the player are told. The
 * store is shared by the whole process, so the fixture closes it after each test.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <ranges>
#include <string>
#include <vector>

#include "core/LocalSave.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "core/Notices.hpp"
#include "game/World.hpp"
#include "platform/compat/MapView.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/Strings.hpp"
#include "refdata/EnumCurrencyType.hpp"

namespace cw {
namespace {

namespace fs = std::filesystem;

class LocalSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorld();
    eng::AssetRoot::SetRoot(CW_ASSETS_DIR);  // the notices' texts
  }
  void TearDown() override {
    LocalSave::Close();
    // dir_ stays empty in a test that never called TempDb, and then there is nothing to remove.
    // Close comes first because it commits pending sets, which needs the file still in place.
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  // Gives a path in a folder that does not exist yet. Open creates the folder itself, but a test
  // that puts its own file there must create it first. Within one test the path is the same on
  // every call, so a loop that calls this again wipes what the previous case left, even a plain
  // file standing in the folder's place.
  fs::path TempDb() {
    dir_ = fs::temp_directory_path() / ("cw_save_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    return dir_ / LocalSave::kFileName;
  }
  fs::path dir_;
};

TEST_F(LocalSaveTest, EveryValueKindSurvivesReopeningTheFile) {
  const fs::path db = TempDb();
  ASSERT_TRUE(LocalSave::Open(db));
  LocalSave::SetInt("FACILITY_LEVEL_1003", -7);
  LocalSave::SetInt("facility_level_1003", 9);  // keys are case-sensitive
  LocalSave::SetFloat("F", 0.1f);
  LocalSave::SetString("OfflineDate", "1700000000");
  LocalSave::SetString("Chinese", "无法获得窗口");
  LocalSave::SetBool("Guide", false);
  LocalSave::SetInt(EnumCurrencyType::MetalPiece, 5);  // key is the enumerator's name
  LocalSave::SetInt("Overwritten", 1);
  LocalSave::SetString("Overwritten", "now text");  // one row per key: the last set decides the kind
  LocalSave::Close();

  // Reopening makes the reads below come from the file. Each default differs from the value
  // stored, so a lost key cannot pass unnoticed.
  ASSERT_TRUE(LocalSave::Open(db));
  EXPECT_EQ(LocalSave::GetInt("FACILITY_LEVEL_1003", 0), -7);
  EXPECT_EQ(LocalSave::GetInt("facility_level_1003", 0), 9);
  // Exact equality is right here: a float widened to a double and narrowed again is the same
  // float.
  EXPECT_EQ(LocalSave::GetFloat("F", 0.0f), 0.1f);
  EXPECT_EQ(LocalSave::GetString("OfflineDate", "0"), "1700000000");
  EXPECT_EQ(LocalSave::GetString("Chinese", ""), "无法获得窗口");
  EXPECT_FALSE(LocalSave::GetBool("Guide", true));
  EXPECT_EQ(LocalSave::GetInt("MetalPiece", 0), 5);
  EXPECT_EQ(LocalSave::GetInt(EnumCurrencyType::MetalPiece, 0), 5);
  EXPECT_EQ(LocalSave::GetString("Overwritten", ""), "now text");
  EXPECT_EQ(LocalSave::GetInt("Absent", 42), 42);
  EXPECT_FALSE(LocalSave::HasKey("Absent"));
  EXPECT_TRUE(LocalSave::IntegrityOk());

  LocalSave::DeleteAll();
  EXPECT_FALSE(LocalSave::HasKey("F"));
  EXPECT_TRUE(LocalSave::Entries().empty());
}

TEST_F(LocalSaveTest, BoolIsTrueOnlyForAStoredOne) {
  struct Case {
    const char* what;
    std::function<void()> store;
    bool fallback;
    bool expected;
    bool logsError;
  };
  // For the stored integers the fallback is the opposite of the expected answer, so the result
  // must come from the stored value: 2 with fallback true has to read false. The missing and
  // wrong-kind rows are tried with both fallbacks, so a constant answer would fail one of them.
  const Case cases[] = {
      {"1", [] { LocalSave::SetInt("B", 1); }, false, true, false},
      {"0", [] { LocalSave::SetInt("B", 0); }, true, false, false},
      {"2", [] { LocalSave::SetInt("B", 2); }, true, false, false},
      {"-1", [] { LocalSave::SetInt("B", -1); }, true, false, false},
      {"missing, default true", [] {}, true, true, false},
      {"missing, default false", [] {}, false, false, false},
      {"text \"1\" is the wrong kind", [] { LocalSave::SetString("B", "1"); }, true, true, true},
      {"text \"1\" is the wrong kind", [] { LocalSave::SetString("B", "1"); }, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the rows called missing would still find the -1 stored by the row before them.
    LocalSave::DeleteAll();
    c.store();
    // Capture starts after the store step, so only errors from the read itself are counted.
    eng::log::LogCapture log;
    EXPECT_EQ(LocalSave::GetBool("B", c.fallback), c.expected);
    EXPECT_EQ(log.Messages(eng::log::Level::Error).size(), c.logsError ? 1u : 0u);
  }
}

// A list is kept as ordinary text under its key, which is why GetString can show the exact JSON
// that SetList wrote.
TEST_F(LocalSaveTest, ListsUseTheWrapperTextExactly) {
  LocalSave::SetList<int>("CAR_RECORD_LIST", {1001, 1002});
  EXPECT_EQ(LocalSave::GetString("CAR_RECORD_LIST", ""), R"({"target":[1001,1002]})");
  EXPECT_EQ(LocalSave::GetList<int>("CAR_RECORD_LIST"), (std::vector<int>{1001, 1002}));
  LocalSave::SetList<int>("FACILITY_RECORD_LIST", {});
  EXPECT_EQ(LocalSave::GetString("FACILITY_RECORD_LIST", ""), R"({"target":[]})");
  // A view writes the same text; a shorter list over a longer one leaves nothing of the old.
  const fs::path db = TempDb();
  ASSERT_TRUE(LocalSave::Open(db));
  // A negative id and the largest 32-bit integer, to show that the sign and the full range are
  // written out.
  const std::vector<int> ids = {-5, 1004, 2147483647};
  LocalSave::SetList("CAR_RECORD_LIST", eng::compat::Map(ids, [](int id) { return id; }));
  EXPECT_EQ(LocalSave::GetString("CAR_RECORD_LIST", ""), R"({"target":[-5,1004,2147483647]})");
  LocalSave::SetList<int>("CAR_RECORD_LIST", {9});
  EXPECT_EQ(LocalSave::GetString("CAR_RECORD_LIST", ""), R"({"target":[9]})");
  LocalSave::Close();
  ASSERT_TRUE(LocalSave::Open(db));
  EXPECT_EQ(LocalSave::GetList<int>("CAR_RECORD_LIST"), (std::vector<int>{9}));
  LocalSave::OpenInMemory();

  // From here on nothing may be logged: a key without a list and an empty text both count as an
  // empty list, unlike the malformed texts of the next test.
  eng::log::LogCapture log;
  EXPECT_TRUE(LocalSave::GetList<int>("FACILITY_RECORD_LIST").empty());
  EXPECT_TRUE(LocalSave::GetList<int>("Missing").empty());
  LocalSave::SetString("Empty", "");
  EXPECT_TRUE(LocalSave::GetList<int>("Empty").empty());
  // Order and duplicates are kept; blanks written by someone else still parse.
  LocalSave::SetString("Spaced", R"({ "target" : [3, 1, 3] })");
  EXPECT_EQ(LocalSave::GetList<int>("Spaced"), (std::vector<int>{3, 1, 3}));
  EXPECT_TRUE(log.Entries().empty());
}

// A list is read whole or not at all. The text cut off after 1001 gives no elements rather than
// one, and 4294967296, which is 2^32 and would become 0 if cut to 32 bits, is refused instead of
// wrapped.
TEST_F(LocalSaveTest, BrokenListTextReadsEmptyLogsAndStaysUntilWritten) {
  const char* broken[] = {
      "not json", R"({"target":5})", "[1001,1002]", R"({"tgt":[1]})", R"({"target":[1.5]})",
      R"({"target":["1001"]})", R"({"target":[4294967296]})", R"({"target":[1001,)",
  };
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    LocalSave::SetString("CAR_RECORD_LIST", text);
    eng::log::LogCapture log;
    EXPECT_TRUE(LocalSave::GetList<int>("CAR_RECORD_LIST").empty());
    EXPECT_EQ(log.Messages(eng::log::Level::Error).size(), 1u);
    // The failed read must not repair or clear the entry; only the next SetList replaces the text.
    EXPECT_EQ(LocalSave::GetString("CAR_RECORD_LIST", ""), text);
  }
  LocalSave::SetList<int>("CAR_RECORD_LIST", {7});
  EXPECT_EQ(LocalSave::GetString("CAR_RECORD_LIST", ""), R"({"target":[7]})");
}

TEST_F(LocalSaveTest, WrongKindGivesTheDefaultAndAnError) {
  // A value outside 32 bits can only come from outside the game (an imported store).
  std::string err;
  // Each entry lists kind, integer, real and text, and only the field its kind names carries a
  // value. The low 32 bits of 1LL << 40 are all zero, so a truncating read would give 0 and not
  // the default -1 expected below.
  ASSERT_TRUE(LocalSave::ReplaceAll({{"I", {LocalSave::Kind::Int, 5, 0, ""}},
                                     {"F", {LocalSave::Kind::Float, 0, 2.5, ""}},
                                     {"S", {LocalSave::Kind::Text, 0, 0, "12"}},
                                     {"Big", {LocalSave::Kind::Int, 1LL << 40, 0, ""}}},
                                    &err));
  struct Case {
    const char* what;
    std::function<bool()> readsDefault;
  };
  // Kinds are never converted into one another: the text 12 does not read as the number 12, nor
  // the integer 5 as 5.0. Each mismatch gives the caller's default and exactly one error.
  const Case cases[] = {
      {"int as text", [] { return LocalSave::GetString("I", "d") == "d"; }},
      {"int as float", [] { return LocalSave::GetFloat("I", -1.0f) == -1.0f; }},
      {"float as int", [] { return LocalSave::GetInt("F", -1) == -1; }},
      {"text as int", [] { return LocalSave::GetInt("S", -1) == -1; }},
      {"text as list", [] { return LocalSave::GetList<int>("I").empty(); }},
      {"int beyond 32 bits", [] { return LocalSave::GetInt("Big", -1) == -1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::log::LogCapture log;
    EXPECT_TRUE(c.readsDefault());
    EXPECT_EQ(log.Messages(eng::log::Level::Error).size(), 1u);
  }
  EXPECT_EQ(LocalSave::GetInt("I", 0), 5);  // reading with the wrong kind changed nothing
}

// What another process (`carworks save export` while the game runs) sees in the file.
int RowsSeenByAnotherConnection(const fs::path& db) {
  sqlite3* other = nullptr;
  // Stays -1 if the open or the query fails, which keeps a missing table apart from an empty one,
  // where the count is 0.
  int rows = -1;
  // A second connection sees only committed rows, and opening read-only keeps this probe from
  // creating or changing the file.
  if (sqlite3_open_v2(db.string().c_str(), &other, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        other, "SELECT count(*) FROM prefs",
        [](void* out, int, char** cols, char**) {
          *static_cast<int*>(out) = std::stoi(cols[0]);
          return 0;
        },
        &rows, nullptr);
  }
  // Runs after a failed open too: SQLite usually hands back a handle even then, and closing a null
  // one does nothing.
  sqlite3_close(other);
  return rows;
}

// Binary mode avoids newline translation, so two snapshots of a file can be compared byte for
// byte. A file that cannot be opened gives an empty string.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs one or more statements on a connection of its own, without going through LocalSave. SQLite
// creates a missing file but not its folder, so callers create the folder first.
void Sql(const fs::path& db, const char* sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.string().c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(h);
}

TEST_F(LocalSaveTest, AFramesSetsReachTheFileTogetherAndRepeatsCostNothing) {
  const fs::path db = TempDb();
  ASSERT_TRUE(LocalSave::Open(db));
  LocalSave::SetInt("Before", 1);  // outside frames: its own transaction at once
  EXPECT_EQ(LocalSave::CommittedTransactions(), 1);
  EXPECT_EQ(RowsSeenByAnotherConnection(db), 1);

  // From here sets wait for CommitFrame. The three new keys join the one already there in a single
  // transaction, so the other connection goes from 1 row straight to 4 and the count from 1 to 2.
  LocalSave::SetFrameGrouping(true);
  LocalSave::SetInt("FACILITY_LEVEL_1003", 2);
  LocalSave::SetInt("BuildData_Facility_1003_Glass", 0);
  LocalSave::SetString("FACILITY_RECORD_LIST", R"({"target":[]})");
  EXPECT_EQ(LocalSave::GetInt("FACILITY_LEVEL_1003", 0), 2);  // the game reads its own sets at once
  EXPECT_EQ(RowsSeenByAnotherConnection(db), 1) << "a frame's sets must not reach the file one by one";
  EXPECT_TRUE(LocalSave::CommitFrame());
  EXPECT_EQ(RowsSeenByAnotherConnection(db), 4);
  EXPECT_EQ(LocalSave::CommittedTransactions(), 2);

  // The values the keys already hold: nothing to commit at the end of the next frame.
  LocalSave::SetInt("FACILITY_LEVEL_1003", 2);
  LocalSave::SetString("FACILITY_RECORD_LIST", R"({"target":[]})");
  // Having nothing to commit is still success; a false here would mean that the write failed.
  EXPECT_TRUE(LocalSave::CommitFrame());
  EXPECT_EQ(LocalSave::CommittedTransactions(), 2);

  // Closing commits what is pending.
  LocalSave::SetInt("FACILITY_LEVEL_1003", 3);
  LocalSave::Close();
  ASSERT_TRUE(LocalSave::Open(db));
  EXPECT_EQ(LocalSave::GetInt("FACILITY_LEVEL_1003", 0), 3);
}

TEST_F(LocalSaveTest, FilesThatAreNotOurStoreAreRefusedWithoutAWrite) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    LocalSave::OpenResult expected;
  };
  // The first file has no prefs table. The second has one, but its application id is 7, so a
  // matching table name is not enough. The third is no SQLite file at all, and the last is a real
  // database missing its second half.
  const Case cases[] = {
      {"another program's database", [](const fs::path& f) { Sql(f, "CREATE TABLE contacts (name TEXT); INSERT INTO contacts VALUES ('x')"); },
       LocalSave::OpenResult::Foreign},
      {"another application id", [](const fs::path& f) { Sql(f, "PRAGMA application_id=7; CREATE TABLE prefs (key TEXT PRIMARY KEY, value)"); },
       LocalSave::OpenResult::Foreign},
      {"not a database", [](const fs::path& f) { std::ofstream(f, std::ios::binary) << std::string(5000, 'x'); },
       LocalSave::OpenResult::Broken},
      {"a store cut short", [](const fs::path& f) {
         // The recursive query inserts K1 to K3000 with 40 random bytes each, at least 120,000
         // bytes in all. The database then spans many pages, and halving the file really takes
         // some of them away.
         Sql(f, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                "SELECT i+1 FROM n WHERE i<3000) INSERT INTO prefs SELECT 'K'||i, randomblob(40) FROM n");
         fs::resize_file(f, fs::file_size(f) / 2);
       },
       LocalSave::OpenResult::Broken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path db = TempDb();
    fs::create_directories(db.parent_path());
    c.make(db);
    // The snapshot is taken before LocalSave touches the file and compared after Close, so a write
    // during opening, setting or closing would show.
    const std::string before = Bytes(db);
    std::string error;
    EXPECT_EQ(LocalSave::OpenChecked(db, &error), c.expected);
    EXPECT_FALSE(error.empty());
    LocalSave::SetInt("Written", 1);  // goes nowhere near the file
    LocalSave::Close();
    EXPECT_EQ(Bytes(db), before);
    // SQLite keeps its write-ahead log under this name, so the folder is checked as well as the
    // bytes of the database itself.
    EXPECT_FALSE(fs::exists(db.string() + "-wal"));
  }
}

TEST_F(LocalSaveTest, AStoreFromBeforeTheApplicationIdIsStillOurs) {
  const fs::path db = TempDb();
  fs::create_directories(db.parent_path());
  // Plain SQL leaves the application id at SQLite's default of 0. The contacts database in the
  // test above has 0 too and is refused, so for such files it is the prefs table that counts.
  Sql(db, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID; INSERT INTO prefs VALUES ('CAR_LEVEL_KEY', 4)");
  ASSERT_EQ(LocalSave::OpenChecked(db, nullptr), LocalSave::OpenResult::Ok);
  EXPECT_EQ(LocalSave::GetInt("CAR_LEVEL_KEY", 1), 4);
}

TEST_F(LocalSaveTest, TheGameMovesAnUnreadableStoreAsideAndStartsAFreshOne) {
  const fs::path db = TempDb();
  fs::create_directories(db.parent_path());
  // The file starts with the text of an SQLite header, but 0x7f follows where the format has a
  // zero byte, so it resembles a database without being one.
  std::ofstream(db, std::ios::binary) << "SQLite format 3" << std::string(600, '\x7f');
  const std::string broken = Bytes(db);
  eng::log::LogCapture log;
  // Broken tells what was found, not how it ended: the game already has a fresh store at the same
  // path, and Keeping() is what says whether progress is being saved.
  EXPECT_EQ(LocalSave::OpenForGame(db), LocalSave::OpenResult::Broken);
  LocalSave::SetInt("CAR_LEVEL_KEY", 2);
  EXPECT_TRUE(LocalSave::Keeping());
  LocalSave::Close();

  std::vector<fs::path> aside;
  // Only the prefix of the new name is fixed, so the folder is searched for it.
  for (const auto& e : fs::directory_iterator(db.parent_path()))
    if (e.path().filename().string().starts_with("save.db.broken-")) aside.push_back(e.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(Bytes(aside[0]), broken) << "the player's broken file is kept as it was";
  ASSERT_TRUE(LocalSave::Open(db));
  EXPECT_EQ(LocalSave::GetInt("CAR_LEVEL_KEY", 1), 2);
  // The player reads what happened in words; where the old file went is for the log.
  ASSERT_EQ(notices::Posted().size(), 1u);
  EXPECT_EQ(notices::Posted()[0], "The save could not be read, so a new game was started. The old save was kept.");
  EXPECT_TRUE(log.Contains("LocalSave: the unreadable store was moved to " + aside[0].string() + "; a new one was started"));
}

TEST_F(LocalSaveTest, AStoreThatCannotBeWrittenSaysSoOnScreenOnce) {
  // The data folder's place is taken by a file: nothing can be created there.
  const fs::path db = TempDb();
  // Creates only the parent of the data folder, leaving the folder's own name free for the file
  // written next.
  fs::create_directories(db.parent_path().parent_path());
  std::ofstream(db.parent_path()) << "a file, not a folder";
  EXPECT_EQ(LocalSave::OpenForGame(db), LocalSave::OpenResult::Failed);
  // Unlike the Broken case, no new store takes over here; sets are held in memory only.
  EXPECT_FALSE(LocalSave::Keeping());
  LocalSave::SetInt("CAR_LEVEL_KEY", 2);
  EXPECT_EQ(LocalSave::GetInt("CAR_LEVEL_KEY", 1), 2) << "play goes on in memory";
  ASSERT_EQ(notices::Posted().size(), 1u);
  EXPECT_NE(notices::Posted()[0].find("progress is not being kept"), std::string::npos);
}

TEST_F(LocalSaveTest, WritesThatCannotReachTheFileSaySoOnScreenOnce) {
  const fs::path db = TempDb();
  ASSERT_TRUE(LocalSave::Open(db));
  LocalSave::SetInt("Before", 1);
  // Another process holds the database's write lock for longer than the store waits.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db.string().c_str(), &other), SQLITE_OK);
  // EXCLUSIVE takes the lock at once, where a plain BEGIN would wait for the first statement that
  // needs it.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  LocalSave::SetFrameGrouping(true);
  LocalSave::SetInt("CAR_LEVEL_KEY", 2);
  LocalSave::SetInt("CAR_LEVEL_KEY", 3);
  // The commit fails twice, yet the check below expects a single notice: the player is not told
  // again each frame.
  EXPECT_FALSE(LocalSave::CommitFrame());
  EXPECT_FALSE(LocalSave::CommitFrame());
  EXPECT_FALSE(LocalSave::Keeping());
  EXPECT_EQ(LocalSave::GetInt("CAR_LEVEL_KEY", 1), 3) << "play goes on with the values the game set";
  ASSERT_EQ(notices::Posted().size(), 1u);
  EXPECT_NE(notices::Posted()[0].find("progress is not being kept"), std::string::npos);
  // The lock is released before TearDown, whose Close still has the pending set to commit.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}

// What the window's notice card would show: the text in the player's language.
struct ShownNotices : NoticeBoard {
  // Owns copies, since the view given to Show need not outlive the call.
  std::vector<std::string> texts;
  void Show(std::string_view text) override { texts.emplace_back(text); }
};

TEST_F(LocalSaveTest, TheNoticeThatProgressIsNotKeptSaysWhatToDoAndLeavesTheFileToTheLog) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& db)> cause;
    const char* key;  // what the player is told
    bool fileInLog;   // the log line names the file (a failed commit's says what SQLite said)
  };
  const Case cases[] = {
      {"the data folder's place taken by a file",
       [](const fs::path& db) {
         fs::create_directories(db.parent_path().parent_path());
         std::ofstream(db.parent_path()) << "a file, not a folder";
         EXPECT_EQ(LocalSave::OpenForGame(db), LocalSave::OpenResult::Failed);
       },
       "notice.save_unavailable", true},
      {"another program's database in the save's place",
       [](const fs::path& db) {
         fs::create_directories(db.parent_path());
         Sql(db, "CREATE TABLE contacts (name TEXT)");
         EXPECT_EQ(LocalSave::OpenForGame(db), LocalSave::OpenResult::Foreign);
       },
       "notice.save_unavailable", true},
      {"another process holding the write lock",
       [](const fs::path& db) {
         ASSERT_TRUE(LocalSave::Open(db));
         sqlite3* other = nullptr;
         ASSERT_EQ(sqlite3_open(db.string().c_str(), &other), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
         LocalSave::SetFrameGrouping(true);
         LocalSave::SetInt("CAR_LEVEL_KEY", 2);
         EXPECT_FALSE(LocalSave::CommitFrame());
         // Releasing the lock here lets the Close after this cause write the pending set, which
         // brings the later notice that saving works again.
         sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
         sqlite3_close(other);
       },
       "notice.save_failing", false},
  };
  // Two languages by three causes make six rounds, each starting from a reset world and an emptied
  // folder.
  for (const char* language : {"en", "zh-Hans"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(language) + ": " + c.what);
      ResetWorld();
      eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
      eng::Strings::Load();
      ASSERT_TRUE(eng::Strings::SetLanguage(language));
      ShownNotices board;
      // The board has to be in place before the cause runs, because the notice is posted during
      // it.
      notices::SetBoard(&board);
      eng::log::LogCapture log;
      const fs::path db = TempDb();
      c.cause(db);
      LocalSave::Close();
      // The board is local to this round, so the pointer is withdrawn before the board goes out of
      // scope.
      notices::SetBoard(nullptr);

      ASSERT_FALSE(board.texts.empty());  // the lock's case then says it is saved again
      // Must stop the test on failure, as the next line dereferences the result.
      ASSERT_NE(eng::Strings::Find(language, c.key), nullptr) << c.key << " is not translated";
      EXPECT_EQ(board.texts[0], *eng::Strings::Find(language, c.key));
      // The notice may show neither the folder's full path, nor its name alone, nor the save's
      // file name.
      for (const std::string& part : {dir_.string(), dir_.filename().string(), std::string(LocalSave::kFileName)})
        EXPECT_EQ(board.texts[0].find(part), std::string::npos) << board.texts[0] << " shows " << part;
      const auto errors = log.Messages(eng::log::Level::Error);
      ASSERT_FALSE(errors.empty()) << "the cause is logged";
      // For the lock case some logged error is enough; the two other causes must name the folder
      // in one of theirs.
      if (c.fileInLog) {
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& m) { return m.find(dir_.string()) != std::string::npos; }))
            << ::testing::PrintToString(errors);
      }
    }
  }
  // The last round leaves zh-Hans selected, and other tests here compare notices with English
  // text.
  eng::Strings::SetLanguage("en");
}

}  // namespace
}  // namespace cw
