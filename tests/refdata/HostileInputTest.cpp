// Text no designer would write: the loader answers with reports and defaults, never a crash.
#include <gtest/gtest.h>

#include <string>

#include "platform/log/Log.hpp"
#include "refdata/D2TableMgr.hpp"
#include "refdata/RefCarPart.hpp"
#include "refdata/RefFacilityData.hpp"
#include "refdata/RefUnits.hpp"
#include "TableTestSupport.hpp"

namespace {

using cw::RefCarPart;
using cw::RefFacilityData;
using cw::RefUnits;
using eng::log::LogCapture;

TEST(HostileInput, VeryLongCellIsKeptWhole) {
  // 1 << 20 is 1048576 characters in a single cell.
  const std::string longText(1 << 20, 'x');
  const auto map = cwtest::LoadRows<RefFacilityData>(cwtest::FacilityTable({cwtest::FacilityRow(1000, {{"Content", longText}})}));
  ASSERT_EQ(map.size(), 1U);
  EXPECT_EQ(map.at_index(0).second->Content, longText);
}

TEST(HostileInput, ThousandsOfColumnsAndCells) {
  // Header and row grow by the same 20000 columns, so each added cell still has a name.
  std::string header = cwtest::Join(cwtest::FacilityColumns());
  std::string row = cwtest::FacilityRow(1000);
  for (int i = 0; i < 20000; ++i) {
    // Appended piece by piece: g++ 12 at -O3 warns falsely about "literal" + std::string.
    header.append("\tExtra").append(std::to_string(i));
    row.append("\t").append(std::to_string(i));
  }
  row += std::string(5000, '\t');  // cells past the header are ignored
  const auto map = cwtest::LoadRows<RefFacilityData>("d\n" + header + "\n" + row + "\n");
  ASSERT_EQ(map.size(), 1U);
  // A column of the ordinary table must still be read from its own place with all the extra ones
  // behind it.
  EXPECT_EQ(map.at_index(0).second->CreateTime, 2.0F);
}

TEST(HostileInput, HugeNumbersReadAsZero) {
  const std::string huge = "999999999999999999999999999999";
  LogCapture log;
  // The digits alone are too large for an int but would still fit a float, so CreateTime gets e999
  // as well to push it out of range.
  const auto map = cwtest::LoadRows<RefFacilityData>(cwtest::FacilityTable({cwtest::FacilityRow(
      1000, {{"MaxLevel", huge}, {"BaseGrass", "-" + huge}, {"CreateTime", huge + "e999"}, {"DefUnlock", huge}})}));
  ASSERT_EQ(map.size(), 1U);
  const RefFacilityData& r = *map.at_index(0).second;
  EXPECT_EQ(r.MaxLevel, 0);
  EXPECT_EQ(r.BaseGrass, 0);
  EXPECT_EQ(r.CreateTime, 0.0F);
  // Numbers out of range turn to zero silently, while a bool cell that is neither true, false nor
  // empty is reported.
  EXPECT_EQ(log.Messages(eng::log::Level::Error).size(), 1U);  // only the bool column is reported
}

TEST(HostileInput, NulAndInvalidUtf8InAnEnumerationFailTheRowWithTheBytesInTheReport) {
  // The explicit length keeps the NUL in the text. 0xC3 opens a two-byte UTF-8 sequence that 0x28
  // cannot continue.
  const std::string bad("Gl\0ss\xC3\x28", 7);
  LogCapture log;
  const auto map = cwtest::LoadRows<RefCarPart>(
      "d\nCarPartId\tPartName\tCurrencyType\tCurrencyCount\tIndex\n1001\t\xFF\xFE\t" + bad + "\t1\t0\n", "carpart");
  EXPECT_TRUE(map.empty());
  EXPECT_TRUE(log.Contains("Requested value '" + bad + "' was not found (RefCarPart line 3, column CurrencyType)"));
}

TEST(HostileInput, OnlyLineFeedsAndOnlyTabsLoadNothing) {
  // Neither text holds a row: the first makes no lines at all, and the third line of the second is
  // only tabs, which counts as blank and is skipped without a report.
  for (const std::string& text : {std::string(100000, '\n'), std::string("d\n") + std::string(1000, '\t') + "\n\t\t\n"}) {
    LogCapture log;
    EXPECT_TRUE(cwtest::LoadRows<RefUnits>(text, "units").empty());
    EXPECT_TRUE(cwtest::LoadRows<RefCarPart>(text, "carpart").empty());
    EXPECT_TRUE(log.Messages(eng::log::Level::Error).empty());
  }
}

TEST(HostileInput, TablesPastTheirSizeOrRowBudgetAreCutWithOneReport) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t rows;
  };
  std::string many = "d\nUnitsID\tPart\n";
  for (int i = 0; i < 100000; ++i) many.append(std::to_string(i + 1)).append("\tx\n");
  std::string huge = "d\nUnitsID\tPart\n1\tx\n";
  // Line feeds alone make no lines, so the padding adds size but no rows. One byte over the limit
  // refuses the whole text: even the good row 1 is not loaded, whereas too many rows keep those
  // within the budget.
  huge.resize(cw::D2TableMgr::kMaxTableBytes + 1, '\n');
  const Case cases[] = {
      {"100000 rows", many, static_cast<std::size_t>(cw::D2TableMgr::kMaxTableRows)},
      {"a text past the size budget", huge, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    const cw::TableInfo info = cw::D2TableMgr::LoadTableByText("units", c.text, 2, 3);
    EXPECT_EQ(info.size(), c.rows);
    // One report covers the table, however many rows were dropped.
    EXPECT_EQ(log.Messages(eng::log::Level::Error).size(), 1u);
  }
}

}  // namespace
