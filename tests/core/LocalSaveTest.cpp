#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/LocalSave.hpp"
#include "game/World.hpp"
#include "platform/log/Log.hpp"
#include "refdata/EnumCurrencyType.hpp"

namespace cw {
namespace {

namespace fs = std::filesystem;

class LocalSaveTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetWorld(); }
  void TearDown() override {
    LocalSave::Close();
    if (!dir_.empty()) fs::remove_all(dir_);
  }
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

  ASSERT_TRUE(LocalSave::Open(db));
  EXPECT_EQ(LocalSave::GetInt("FACILITY_LEVEL_1003", 0), -7);
  EXPECT_EQ(LocalSave::GetInt("facility_level_1003", 0), 9);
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
    LocalSave::DeleteAll();
    c.store();
    eng::log::LogCapture log;
    EXPECT_EQ(LocalSave::GetBool("B", c.fallback), c.expected);
    EXPECT_EQ(log.Messages(eng::log::Level::Error).size(), c.logsError ? 1u : 0u);
  }
}

TEST_F(LocalSaveTest, ListsUseTheWrapperTextExactly) {
  LocalSave::SetList<int>("CAR_RECORD_LIST", {1001, 1002});
  EXPECT_EQ(LocalSave::GetString("CAR_RECORD_LIST", ""), R"({"target":[1001,1002]})");
  EXPECT_EQ(LocalSave::GetList<int>("CAR_RECORD_LIST"), (std::vector<int>{1001, 1002}));
  LocalSave::SetList<int>("FACILITY_RECORD_LIST", {});
  EXPECT_EQ(LocalSave::GetString("FACILITY_RECORD_LIST", ""), R"({"target":[]})");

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
    EXPECT_EQ(LocalSave::GetString("CAR_RECORD_LIST", ""), text);
  }
  LocalSave::SetList<int>("CAR_RECORD_LIST", {7});
  EXPECT_EQ(LocalSave::GetString("CAR_RECORD_LIST", ""), R"({"target":[7]})");
}

TEST_F(LocalSaveTest, WrongKindGivesTheDefaultAndAnError) {
  // A value outside 32 bits can only come from outside the game (an imported store).
  std::string err;
  ASSERT_TRUE(LocalSave::ReplaceAll({{"I", {LocalSave::Kind::Int, 5, 0, ""}},
                                     {"F", {LocalSave::Kind::Float, 0, 2.5, ""}},
                                     {"S", {LocalSave::Kind::Text, 0, 0, "12"}},
                                     {"Big", {LocalSave::Kind::Int, 1LL << 40, 0, ""}}},
                                    &err));
  struct Case {
    const char* what;
    std::function<bool()> readsDefault;
  };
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

}  // namespace
}  // namespace cw
