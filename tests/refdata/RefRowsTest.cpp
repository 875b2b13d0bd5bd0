// Cell conversion and row failures, through the facility and car-part rows.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/log/Log.hpp"
#include "refdata/RefCarPart.hpp"
#include "refdata/RefFacilityData.hpp"
#include "refdata/RefUnits.hpp"
#include "TableTestSupport.hpp"

namespace {

using cw::EnumCurrencyType;
using cw::FacilityType;
using cw::RefCarPart;
using cw::RefFacilityData;
using eng::log::Level;
using eng::log::LogCapture;

const std::string kRowError = "facilitydata表第3行解析错误 字段填写错误或是枚举不存在或是存在空行";

// The report for a single cell. It names the row class, not the table as kRowError does, and ends
// with the cell's text, which is empty when the column is missing.
std::string ColumnReport(const char* cls, int line, const char* column, const std::string& text) {
  return std::string("表\"") + cls + "\"：第" + std::to_string(line) + "行第" + column + "列数据填写错误: " + text;
}

// ---- scalar cells: one row, one changed cell, the value read and the reports ----

struct CellCase {
  const char* name;
  const char* column;
  std::string text;
  // Looks at the stored row, so a case can test the one field its changed cell feeds.
  std::function<bool(const RefFacilityData&)> check;
  // Compared with the complete error log: an empty list states that the default was taken
  // silently.
  std::vector<std::string> errors;
};
void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class FacilityCellTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(FacilityCellTest, ConvertsAndReports) {
  const CellCase& c = GetParam();
  LogCapture log;
  const auto map = cwtest::LoadRows<RefFacilityData>(cwtest::FacilityTable({cwtest::FacilityRow(1000, {{c.column, c.text}})}),
                                                      "facilitydata");
  // A bad scalar cell never costs the row in these cases: the field gets its default and the row
  // is stored.
  ASSERT_EQ(map.size(), 1U);
  EXPECT_TRUE(c.check(*map.at_index(0).second));
  EXPECT_EQ(log.Messages(Level::Error), c.errors);
}

// Only the bool column reports bad text; a bad int or float cell reads as zero without a word. The
// int range is exact: 2147483648 is one past the top and gives 0, while -2147483648 is the lowest
// value and is kept. One leading sign is accepted, two are not. Enumerations match names in any
// case and also take a defined number, as 9 for Paint, and an empty cell gives the zero value.
INSTANTIATE_TEST_SUITE_P(
    Cells, FacilityCellTest,
    ::testing::Values(
        CellCase{"BoolUpperTrue", "DefUnlock", "TRUE", [](auto& r) { return r.DefUnlock; }, {}},
        CellCase{"BoolMixedFalse", "DefUnlock", "fAlSe", [](auto& r) { return !r.DefUnlock; }, {}},
        CellCase{"BoolEmpty", "DefUnlock", "", [](auto& r) { return !r.DefUnlock; }, {}},
        CellCase{"BoolOneIsReported", "DefUnlock", "1", [](auto& r) { return !r.DefUnlock; },
                 {ColumnReport("RefFacilityData", 3, "DefUnlock", "1")}},
        CellCase{"IntSigned", "BaseGrass", "-12", [](auto& r) { return r.BaseGrass == -12; }, {}},
        CellCase{"IntPlus", "BaseGrass", "+7", [](auto& r) { return r.BaseGrass == 7; }, {}},
        CellCase{"IntTwoSigns", "BaseGrass", "+-7", [](auto& r) { return r.BaseGrass == 0; }, {}},
        CellCase{"IntNotANumber", "BaseGrass", "12a", [](auto& r) { return r.BaseGrass == 0; }, {}},
        CellCase{"IntFraction", "BaseGrass", "1.5", [](auto& r) { return r.BaseGrass == 0; }, {}},
        CellCase{"IntTooLarge", "BaseGrass", "2147483648", [](auto& r) { return r.BaseGrass == 0; }, {}},
        CellCase{"IntLowest", "BaseGrass", "-2147483648", [](auto& r) { return r.BaseGrass == INT32_MIN; }, {}},
        CellCase{"FloatPoint", "CreateTime", "2.5", [](auto& r) { return r.CreateTime == 2.5F; }, {}},
        CellCase{"FloatTwoSigns", "CreateTime", "+-2.5", [](auto& r) { return r.CreateTime == 0.0F; }, {}},
        CellCase{"FloatComma", "CreateTime", "2,5", [](auto& r) { return r.CreateTime == 0.0F; }, {}},
        CellCase{"FloatHuge", "CreateTime", "1e99", [](auto& r) { return r.CreateTime == 0.0F; }, {}},
        CellCase{"FloatNan", "CreateTime", "nan", [](auto& r) { return r.CreateTime == 0.0F; }, {}},
        CellCase{"EnumAnyCase", "FacilityType", "glass4DEVICE", [](auto& r) { return r.FacilityType == FacilityType::Glass4Device; }, {}},
        CellCase{"EnumNumber", "FacilityType", "9", [](auto& r) { return r.FacilityType == FacilityType::Paint; }, {}},
        CellCase{"EnumEmptyIsZero", "ProductionType", "", [](auto& r) { return r.ProductionType == EnumCurrencyType::None; }, {}},
        CellCase{"TextTrimmed", "Tittle", "  Paint Shop \r", [](auto& r) { return r.Tittle == "Paint Shop"; }, {}}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- rows that fail: both reports, nothing stored, the line index moves on ----

struct FailCase {
  const char* name;
  const char* column;
  std::string text;
  // The first of the two reports, which names the cause and the column; kRowError must follow it.
  std::string failure;
};
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class FacilityRowFailureTest : public ::testing::TestWithParam<FailCase> {};

TEST_P(FacilityRowFailureTest, ReportsAndSkipsTheRow) {
  const FailCase& c = GetParam();
  LogCapture log;
  // The second row has a bad bool cell. That does not fail the row but makes it log its own line
  // number, which is how the test sees that the count moved on to 4.
  const auto map = cwtest::LoadRows<RefFacilityData>(
      cwtest::FacilityTable({cwtest::FacilityRow(1000, {{c.column, c.text}}), cwtest::FacilityRow(1001, {{"DefUnlock", "yes"}})}),
      "facilitydata");
  ASSERT_EQ(map.size(), 1U);
  EXPECT_EQ(map.at_index(0).first, 1001);
  // The next row is line 4 even though line 3 failed.
  EXPECT_EQ(log.Messages(Level::Error),
            (std::vector<std::string>{c.failure, kRowError, ColumnReport("RefFacilityData", 4, "DefUnlock", "yes")}));
  // The closing count is of rows stored, not of rows read: two were read and one failed.
  EXPECT_TRUE(log.Contains("LoadTable:<facilitydata> end !!! cnt:1"));
}

// A number must belong to a defined value: 10 fails although it parses, while 9 is accepted in the
// cell cases above. Spaces inside a name are not removed, so "Glass 3" does not match Glass3.
INSTANTIATE_TEST_SUITE_P(
    Rows, FacilityRowFailureTest,
    ::testing::Values(FailCase{"UnknownFacilityType", "FacilityType", "Garage",
                               "Requested value 'Garage' was not found (RefFacilityData line 3, column FacilityType)"},
                      FailCase{"UndefinedNumber", "FacilityType", "10",
                               "Requested value '10' was not found (RefFacilityData line 3, column FacilityType)"},
                      FailCase{"UnknownCurrency", "CurrencyType", "Gold",
                               "Requested value 'Gold' was not found (RefFacilityData line 3, column CurrencyType)"},
                      FailCase{"UnknownProduct", "ProductionType", "Glass 3",
                               "Requested value 'Glass 3' was not found (RefFacilityData line 3, column ProductionType)"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(RefFacilityData, MissingColumnsAreReportedPerRowAndMissingTypeFailsTheRow) {
  LogCapture log;
  const auto map = cwtest::LoadRows<RefFacilityData>("d\nBuildIndex\tTittle\n1000\tYard\n", "facilitydata");
  EXPECT_TRUE(map.empty());
  const auto errors = log.Messages(Level::Error);
  // A missing enumeration column first gives the usual cell report and then fails the row.
  // Conversion stops there, which is why the other missing columns, such as MaxLevel, add no
  // reports of their own.
  ASSERT_EQ(errors.size(), 3U);
  EXPECT_EQ(errors[0], ColumnReport("RefFacilityData", 3, "FacilityType", ""));
  EXPECT_EQ(errors[1], "Column 'FacilityType' is missing (RefFacilityData line 3, column FacilityType)");
  EXPECT_EQ(errors[2], kRowError);
}

TEST(RefFacilityData, MissingPlainColumnDefaultsAndKeepsTheRow) {
  LogCapture log;
  // The three enumeration columns are present, so the rows survive the missing plain ones. The
  // second row ends after FacilityType; its other two enumeration cells are empty rather than
  // missing, and an empty cell does not fail a row.
  const auto map = cwtest::LoadRows<RefFacilityData>("d\nBuildIndex\tFacilityType\tCurrencyType\tProductionType\n1000\tPaint\tGlass\tPaint\n1001\tGlassPoint\n");
  ASSERT_EQ(map.size(), 2U);
  EXPECT_EQ(map.find(1001)->get()->FacilityType, FacilityType::GlassPoint);
  EXPECT_EQ(map.find(1001)->get()->MaxLevel, 0);
  // Missing columns are reported anew for each row, so the count is one for a given line and
  // column.
  EXPECT_EQ(log.Count(ColumnReport("RefFacilityData", 4, "MaxLevel", "")), 1U);
  EXPECT_EQ(log.Count(ColumnReport("RefFacilityData", 3, "Tittle", "")), 1U);
}

TEST(RefFacilityData, SameBuildIndexUnderDifferentFirstCellsReplacesInPlace) {
  // The leading space makes the first cells " 1001" and "1001" differ as text, so the parser keeps
  // both rows. Read as integers they are the same BuildIndex, and the later row takes over the
  // earlier one's entry.
  const auto map = cwtest::LoadRows<RefFacilityData>(cwtest::FacilityTable(
      {cwtest::FacilityRow(1005), cwtest::FacilityRow(1001, {{"Tittle", "First"}}), cwtest::FacilityRow(1003),
       std::string(" ").append(cwtest::FacilityRow(1001, {{"Tittle", "Second"}}))}));
  std::vector<int> keys;
  for (const auto& [key, row] : map) keys.push_back(key);
  // The replaced row stays second, where 1001 first appeared, and does not move to the end.
  EXPECT_EQ(keys, (std::vector<int>{1005, 1001, 1003}));
  EXPECT_EQ(map.find(1001)->get()->Tittle, "Second");
}

// ---- car parts: the two lists ----

struct PartCase {
  const char* name;
  std::string types;
  std::string counts;
  std::vector<EnumCurrencyType> wantTypes;  // empty and stored=false: the row fails
  std::vector<int> wantCounts;
  // False means that the row must be dropped, with failure as its first report; when true, failure
  // is not looked at.
  bool stored;
  std::string failure;
};
void PrintTo(const PartCase& c, std::ostream* os) { *os << c.name; }

class CarPartListTest : public ::testing::TestWithParam<PartCase> {};

TEST_P(CarPartListTest, Lists) {
  const PartCase& c = GetParam();
  LogCapture log;
  const auto map = cwtest::LoadRows<RefCarPart>(
      "d\nCarPartId\tPartName\tCurrencyType\tCurrencyCount\tIndex\n1001\tRoof\t" + c.types + "\t" + c.counts + "\t0\n", "carpart");
  // A failed row logs exactly two errors, the cause and then the general row report. There is no
  // stored row to look at after that, so the list checks are skipped.
  if (!c.stored) {
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(log.Messages(Level::Error),
              (std::vector<std::string>{c.failure, "carpart表第3行解析错误 字段填写错误或是枚举不存在或是存在空行"}));
    return;
  }
  ASSERT_EQ(map.size(), 1U);
  // The lists are matched by position: the count at an index belongs to the currency at the same
  // index.
  EXPECT_EQ(map.at_index(0).second->CurrencyType, c.wantTypes);
  EXPECT_EQ(map.at_index(0).second->CurrencyCount, c.wantCounts);
  EXPECT_TRUE(log.Messages(Level::Error).empty());
}

using E = EnumCurrencyType;
// An empty element between separators keeps its place, so "Glass;;Metal" with "1; ;3" gives None
// and 0 in the middle and Metal still meets 3. An empty cell gives an empty list, not a single
// None. Unlike a plain int cell, where bad text reads as 0, a list element such as "2x" fails the
// whole row. Spare counts are kept, but fewer counts than currencies fail the row, since some
// currency would have no amount.
INSTANTIATE_TEST_SUITE_P(
    Lists, CarPartListTest,
    ::testing::Values(
        PartCase{"TwoValues", "Glass;Metal", "10;20", {E::Glass, E::Metal}, {10, 20}, true, ""},
        PartCase{"EmptyCells", "", "", {}, {}, true, ""},
        PartCase{"EmptyMiddleElement", "Glass;;Metal", "1; ;3", {E::Glass, E::None, E::Metal}, {1, 0, 3}, true, ""},
        PartCase{"ElementsTrimmedAnyCase", " glass3 ; PAINT ", "4 ; 5", {E::Glass3, E::Paint}, {4, 5}, true, ""},
        PartCase{"MoreCountsThanTypes", "Glass", "1;2", {E::Glass}, {1, 2}, true, ""},
        PartCase{"UnknownCurrency", "Glass;Rubber", "1;2", {}, {}, false,
                 "Requested value 'Rubber' was not found (RefCarPart line 3, column CurrencyType)"},
        PartCase{"CountNotAnInteger", "Glass;Metal", "1;2x", {}, {}, false,
                 "Input string '2x' was not in a correct format (RefCarPart line 3, column CurrencyCount)"},
        PartCase{"CountTooLarge", "Glass", "99999999999", {}, {}, false,
                 "Input string '99999999999' was not in a correct format (RefCarPart line 3, column CurrencyCount)"},
        PartCase{"FewerCountsThanTypes", "Glass;Metal", "10", {}, {}, false,
                 "CurrencyCount has 1 elements for 2 CurrencyType elements (RefCarPart line 3, column CurrencyCount)"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
