// The designers' table check: clean on the shipped tables, and each broken rule named with its
// table, line and column.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "refdata/RefFacilityData.hpp"
#include "refdata/TableChecker.hpp"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  // Binary mode keeps the line ends as they are, so Edit changes nothing but its pattern.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The line feed that closes the text adds no empty last entry, so the result can be compared
// directly with a list of reports.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class TableCheckerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cw::ResetWorld();
    // A parameterised test is named "Rule/Case": the slash must not make a folder inside a folder
    // that TearDown would leave behind.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    // The process id and the test name keep test processes that run at the same time out of each
    // other's folders.
    dir_ = fs::temp_directory_path() / ("cw_tables_check_" + std::to_string(::getpid()) + "_" + name);
    // A run that was cut short may have left a folder of the same name, and its edited tables must
    // not leak into this one.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "refdata");
    // Each test edits its own copies, so the shipped tables stay untouched.
    for (const char* t : {"units", "carpart", "facilitydata"})
      fs::copy_file(fs::path(CW_ASSETS_DIR) / "refdata" / (std::string(t) + ".txt"), dir_ / "refdata" / (std::string(t) + ".txt"));
  }
  void TearDown() override { fs::remove_all(dir_); }

  /// Replaces the one occurrence of `from` in a copied table.
  void Edit(const std::string& table, const std::string& from, const std::string& to) {
    const fs::path p = dir_ / "refdata" / (table + ".txt");
    std::string text = ReadAll(p);
    // Takes the first match, so the pattern must carry enough context to single out its place:
    // "1009\tPaint\t" finds the facility type, where "Paint" alone could match another cell.
    const auto at = text.find(from);
    // A pattern that the shipped table no longer holds fails the test here and prints itself; Edit
    // then returns with the copy unchanged.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    // The unnamed stream closes at the end of the statement, so the text is on disk before Run
    // reads it.
    std::ofstream(p, std::ios::binary) << text;
  }

  // Returns the checker's exit code, 0 for clean tables and 1 when there are problems, and puts
  // the printed report in out.
  int Run(std::string& out, const fs::path& dir) {
    std::ostringstream s;
    const int rc = cw::RunTablesCheck(dir, s);
    out = s.str();
    return rc;
  }

  fs::path dir_;
};

TEST_F(TableCheckerTest, ShippedTablesAreClean) {
  std::string out;
  EXPECT_EQ(Run(out, CW_ASSETS_DIR), 0) << out;
  EXPECT_EQ(out, "tables check: clean\n");
}

TEST_F(TableCheckerTest, LeavesTheGamesTablesAndAssetRootAlone) {
  // The check gets its folder as an argument. A root that cannot hold tables and an emptied map
  // make any change it leaves behind show up below.
  eng::AssetRoot::SetRoot("/nonexistent");
  cw::RefFacilityData::cacheMap.clear();
  std::string out;
  // The result does not matter here, only what the run does to shared state.
  Run(out, CW_ASSETS_DIR);
  EXPECT_EQ(eng::AssetRoot::Root(), fs::path("/nonexistent"));
  EXPECT_TRUE(cw::RefFacilityData::cacheMap.empty());
}

TEST_F(TableCheckerTest, BrokenFixtureNamesTableLineAndColumn) {
  std::string out;
  EXPECT_EQ(Run(out, fs::path(CW_TEST_DATA_DIR) / "tables_broken"), 1);
  EXPECT_EQ(Lines(out), (std::vector<std::string>{
                            "carpart line 5 column CurrencyType: Requested value 'Glas' was not found (RefCarPart line 5, column CurrencyType)",
                            "carpart line 5: carpart表第5行解析错误 字段填写错误或是枚举不存在或是存在空行",
                            "facilitydata line 4 column DefUnlock: 表\"RefFacilityData\"：第4行第DefUnlock列数据填写错误: 1",
                            "facilitydata line 4 column DefUnlock: resource point GlassPoint is not unlocked by default",
                            // The failed row leaves a hole, so every later part sits one position early.
                            "carpart line 6 column Index: Index 3 is not the row position 2",
                            "carpart line 6 column CarPartId: CarPartId 1004 is not 1003: part ids run on from 1001 in row order",
                            "carpart line 7 column Index: Index 4 is not the row position 3",
                            "carpart line 8 column Index: Index 5 is not the row position 4",
                            "carpart line 9 column Index: Index 6 is not the row position 5",
                            "carpart line 10 column Index: Index 7 is not the row position 6",
                            "tables check: 10 problems",
                        }));
}

// One edit to one shipped table. The line numbers in expected rest on the shipped row order, so
// moving rows there means updating these cases.
struct BreakCase {
  const char* name;
  std::string table;
  std::string from;
  std::string to;
  std::vector<std::string> expected;  // lines that must appear among the reports
};
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

// The base is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class TableCheckerBreakTest : public TableCheckerTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(TableCheckerBreakTest, ReportsTheBrokenRule) {
  const BreakCase& c = GetParam();
  Edit(c.table, c.from, c.to);
  std::string out;
  EXPECT_EQ(Run(out, dir_), 1);
  const auto lines = Lines(out);
  // Looks for the wanted lines anywhere in the output, because one edit often breaks several rules
  // and the extra reports are not part of the case. On a miss the whole report is printed.
  for (const auto& want : c.expected) EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want << "\nin:\n" << out;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, TableCheckerBreakTest,
    ::testing::Values(
        BreakCase{"DuplicateType", "facilitydata", "1009\tPaint\t", "1009\tGlass4Device\t",
                  {"facilitydata line 12 column FacilityType: FacilityType Glass4Device is used again (first on line 10)",
                   "facilitydata column FacilityType: no row for FacilityType Paint"}},
        BreakCase{"UnknownType", "facilitydata", "1009\tPaint\t", "1009\tPainter\t",
                  {"facilitydata line 12 column FacilityType: Requested value 'Painter' was not found (RefFacilityData line 12, column FacilityType)",
                   "facilitydata line 12: facilitydata表第12行解析错误 字段填写错误或是枚举不存在或是存在空行",
                   "carpart line 10 column CurrencyType: no facility produces Paint"}},
        BreakCase{"BuildIndexGap", "facilitydata", "1005\tResearchers", "1015\tResearchers",
                  {"facilitydata line 8 column BuildIndex: BuildIndex 1015 has no row 1014 before it and can never be unlocked",
                   "facilitydata line 9 column BuildIndex: BuildIndex 1006 has no row 1005 before it and can never be unlocked"}},
        BreakCase{"No1000", "facilitydata", "1000\tMetalPoint", "1010\tMetalPoint",
                  {"facilitydata column BuildIndex: no row with BuildIndex 1000"}},
        BreakCase{"RepeatedBuildIndex", "facilitydata", "1004\tResearchUnits", " 1003\tResearchUnits",
                  {"facilitydata line 7 column BuildIndex: BuildIndex 1003 repeats line 6; this row replaces it",
                   "facilitydata column FacilityType: no row for FacilityType Glass3Device"}},
        BreakCase{"PointLocked", "facilitydata", "1000\tMetalPoint\t40\tTRUE", "1000\tMetalPoint\t40\tFALSE",
                  {"facilitydata line 3 column DefUnlock: resource point MetalPoint is not unlocked by default"}},
        BreakCase{"ChainLoop", "facilitydata", "\tGlass\tGlass3\n", "\tGlass4\tGlass3\n",
                  {"carpart line 4 column CurrencyType: the chain for Glass3 is longer than 11 facilities"}},
        BreakCase{"ChainWithoutSource", "facilitydata", "\tGlass\tPaint\n", "\tNone\tPaint\n",
                  {"carpart line 10 column CurrencyType: the chain for Paint ends at Paint, which takes no input and is not a resource point"}},
        BreakCase{"NoneOrdered", "carpart", "Paint\t10\t7", "Paint;\t10;1\t7",
                  {"carpart line 10 column CurrencyType: material None is not a material"}},
        BreakCase{"ZeroAmount", "carpart", "MetalPiece\t10\t0", "MetalPiece\t0\t0",
                  {"carpart line 3 column CurrencyCount: amount 0 for MetalPiece is not positive"}},
        BreakCase{"FreeBuild", "facilitydata", "\t4\t6\t6\t8\tMetal Cutter", "\t0\t0\t0\t0\tMetal Cutter",
                  {"facilitydata line 5 column BaseGrass: the build at level 0 costs nothing"}},
        BreakCase{"NegativeCost", "facilitydata", "\t4\t6\t6\t8\tMetal Cutter", "\t4\t6\t6\t-8\tMetal Cutter",
                  {"facilitydata line 5 column BaseIron: negative cost at level 1"}},
        BreakCase{"EmptyTitle", "facilitydata", "Paint Shop", "",
                  {"facilitydata line 12 column Tittle: empty title"}},
        BreakCase{"EmptyPartName", "carpart", "\tRoof\t", "\t \t",
                  {"carpart line 8 column PartName: empty part name"}},
        BreakCase{"LastIndexNot7", "carpart", "1008\tPaint Job\tPaint\t10\t7\n", "",
                  {"carpart line 9 column Index: the last part has Index 6; a car ends with Index 7"}},
        BreakCase{"FewerCounts", "carpart", "\t6;6\t6", "\t6\t6",
                  {"carpart line 9 column CurrencyCount: CurrencyCount has 1 elements for 2 CurrencyType elements (RefCarPart line 9, column CurrencyCount)",
                   "carpart line 9: carpart表第9行解析错误 字段填写错误或是枚举不存在或是存在空行",
                   "carpart line 10 column Index: Index 7 is not the row position 6"}},
        BreakCase{"OneCellRow", "carpart", "1004\tDoors", "1004\n1099\tDoors",
                  {"carpart line 6: 这是一个空行,表:carpart , 行:6"}},
        BreakCase{"RepeatedFirstCell", "carpart", "1004\tDoors", "1003\tDoors",
                  {"carpart line 6: ParseTable line 6: An item with the same key has already been added. Key: 1003, name:carpart"}},
        BreakCase{"PartIdGap", "carpart", "1005\tLights", "1015\tLights",
                  {"carpart line 7 column CarPartId: CarPartId 1015 is not 1005: part ids run on from 1001 in row order"}},
        BreakCase{"OnlyProducerNeverBuilt", "facilitydata", "1009\tPaint\t40\t", "1009\tPaint\t0\t",
                  {"carpart line 10 column CurrencyType: the chain for Paint needs Paint, whose MaxLevel 0 means it can never be built"}},
        BreakCase{"StartBuiltBelowLevelOne", "facilitydata", "1000\tMetalPoint\t40\tTRUE", "1000\tMetalPoint\t0\tTRUE",
                  {"facilitydata line 3 column MaxLevel: MaxLevel 0 of a facility built from the start is below 1"}},
        BreakCase{"CostOverflow", "facilitydata", "\t4\t6\t6\t8\tMetal Cutter", "\t4\t6\t6\t2147483647\tMetal Cutter",
                  {"facilitydata line 5 column IronAdd: the cost at level 1 does not fit 32 bits"}},
        BreakCase{"CarPartCostOverflow", "carpart", "MetalPiece\t10\t0", "MetalPiece\t2000000000\t0",
                  {"carpart line 3 column CurrencyCount: amount 2000000000 for MetalPiece: the cost at car level 2 does not fit 32 bits"}},
        // Blank lines are not counted by the loader; reports still name the file's own lines.
        BreakCase{"BlankLinesKeepFileLines", "carpart", "1008\tPaint Job", "\n\n1008\t ",
                  {"carpart line 12 column PartName: empty part name"}},
        BreakCase{"BlankLinesBeforeARepeatedKey", "carpart", "1004\tDoors", "\n\n1003\tDoors",
                  {"carpart line 8: ParseTable line 6: An item with the same key has already been added. Key: 1003, name:carpart"}},
        BreakCase{"MissingColumn", "units", "UnitsID\tPart", "UnitsID\tPiece",
                  {"units line 3 column Part: 表\"RefUnits\"：第3行第Part列数据填写错误: "}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TableCheckerTest, MissingTableIsReported) {
  // The other two tables stay in place, so the only thing wrong is the absent file.
  fs::remove(dir_ / "refdata" / "carpart.txt");
  std::string out;
  EXPECT_EQ(Run(out, dir_), 1);
  // A missing table gives one report without a line number and no follow-up reports from the part
  // rules. The closing line uses the singular for a count of one.
  EXPECT_EQ(Lines(out), (std::vector<std::string>{"carpart: Failed Load_RefData from refdata/carpart", "tables check: 1 problem"}));
}

}  // namespace
