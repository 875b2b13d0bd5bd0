// The text format: line numbering, trimming, header, row keys and the parse reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/Log.hpp"
#include "refdata/D2TableMgr.hpp"

namespace {

using cw::D2TableMgr;
using cw::TableInfo;
using eng::log::Level;
using eng::log::LogCapture;

/// key | column=value | ... per row, for comparing parses.
std::vector<std::string> Dump(const TableInfo& info) {
  std::vector<std::string> out;
  for (const auto& [key, row] : info) {
    // The brackets make white space in a key visible, as in "[ 1]@3", and the number after @ is
    // the line the row gives as its source.
    std::string s = "[" + key + "]@" + std::to_string(row.SourceLine());
    for (std::size_t i = 0; i < row.size(); ++i) s += " " + row.ColumnName(i) + "=" + std::string(row.Cell(i));
    out.push_back(s);
  }
  return out;
}

// Rows are written in Dump's form. Both lists are compared whole and in order, so an empty errors
// list means that no error may be logged.
struct ParseCase {
  const char* name;
  std::string text;
  std::vector<std::string> rows;
  std::vector<std::string> errors;
};
// gtest finds this by argument-dependent look-up and prints the case's name in place of its raw
// contents.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, RowsAndReports) {
  const ParseCase& c = GetParam();
  LogCapture log;
  const TableInfo info = D2TableMgr::LoadTableByText("t", c.text, 2, 3);
  EXPECT_EQ(Dump(info), c.rows);
  EXPECT_EQ(log.Messages(Level::Error), c.errors);
}

const std::vector<std::string> kTwoRows{"[1]@3 A=1 B=x", "[2]@4 A=2 B=y"};

INSTANTIATE_TEST_SUITE_P(
    Text, ParseTest,
    ::testing::Values(
        ParseCase{"LineFeeds", "d\nA\tB\n1\tx\n2\ty\n", kTwoRows, {}},
        ParseCase{"CarriageReturns", "d\r\nA\tB\r\n1\tx\r\n2\ty\r\n", kTwoRows, {}},
        // Runs of line feeds make no lines, so the header is still line 2.
        ParseCase{"RunsOfLineFeeds", "\n\nd\n\n\nA\tB\n\n1\tx\n2\ty", {"[1]@3 A=1 B=x", "[2]@4 A=2 B=y"}, {}},
        // A blank (white-space) line keeps its number but is skipped.
        ParseCase{"BlankLineBeforeFirstRow", "d\nA\tB\n  \t \n1\tx\n", {"[1]@4 A=1 B=x"}, {}},
        ParseCase{"CellsTrimmedHeaderTrimmed", "d\n A \t B\r\n1\t  x \t extra\n", {"[1]@3 A=1 B=x"}, {}},
        ParseCase{"MissingCellsAreEmpty", "d\nA\tB\tC\n1\tx\n", {"[1]@3 A=1 B=x C="}, {}},
        ParseCase{"KeyIsFirstCellAsWritten", "d\nA\tB\n 1\tx\n1\ty\n", {"[ 1]@3 A=1 B=x", "[1]@4 A=1 B=y"}, {}},
        ParseCase{"OneCellRowIsAnEmptyLine", "d\nA\tB\n1001\n2\ty\n", {"[2]@4 A=2 B=y"}, {"这是一个空行,表:t , 行:3"}},
        ParseCase{"OneCellRowInOneColumnTable", "d\nA\n7\n", {"[7]@3 A=7"}, {}},
        ParseCase{"DuplicateFirstCellKeepsFirst", "d\nA\tB\n1\tx\n1\ty\n2\tz\n", {"[1]@3 A=1 B=x", "[2]@5 A=2 B=z"},
                  {"ParseTable line 4: An item with the same key has already been added. Key: 1, name:t"}},
        ParseCase{"RowsBeforeHeaderStopTheParse", "d\n \n1\tx\n2\ty\n", {}, {"ParseTable fieldCnt null(fieldLine: 2), name: t"}},
        ParseCase{"OnlyLineFeeds", std::string(1000, '\n'), {}, {}},
        ParseCase{"Empty", "", {}, {}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(D2TableMgr, MissingAssetGivesAnEmptyTable) {
  EXPECT_TRUE(D2TableMgr::LoadTable(nullptr, 2, 3).empty());
}

TEST(D2TableMgr, NulBytesAndInvalidUtf8StayInsideTheirCells) {
  // The array size counts the closing NUL, hence the minus one. Building the string from the
  // pointer alone would stop at the NUL inside the cell.
  static constexpr char kText[] = "d\nA\tB\n1\tx\0y\xff\xfe\n";
  const std::string text(kText, sizeof kText - 1);
  const TableInfo info = D2TableMgr::LoadTableByText("t", text, 2, 3);
  ASSERT_EQ(info.size(), 1U);
  // The length 5 is given for the same reason: x, NUL, y and the two invalid bytes.
  EXPECT_EQ(*info.at_index(0).second.Find("B"), std::string("x\0y\xff\xfe", 5));
}

}  // namespace
