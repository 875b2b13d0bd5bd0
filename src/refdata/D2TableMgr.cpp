/*
 * Splits tab-separated text into keyed rows. LoadTable passes the asset's name and text to
 * LoadTableByText, which takes the column names from one line and the rows from contentLine on.
 * Each row is given the shared header and the shared copy of the text that its cells point into.
 * Problems are logged; depending on the problem, one line is skipped or reading stops with the
 * rows gathered so far.
 */
#include "refdata/D2TableMgr.hpp"

#include <algorithm>
#include <vector>

namespace cw {
namespace {

/// Splits at tabs into `out` (reused between lines to keep parsing allocation-light). One pass
/// over the bytes: cells are short, so a search call per cell would cost more than it saves.
void SplitTabs(std::string_view line, std::vector<std::string_view>& out) {
  out.clear();
  const char* data = line.data();
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (data[i] == '\t') {
      out.emplace_back(data + start, i - start);
      start = i + 1;
    }
  }
  // What follows the last tab is a cell too, even when empty: "a\tb\t" gives three cells.
  out.emplace_back(data + start, line.size() - start);
}

}  // namespace

std::string RefTableName(std::string_view className) {
  // Drops the first three characters, then lowers ASCII capitals: "AbcLevelUp" becomes "levelup".
  // The length test keeps substr(3) from throwing on a shorter name.
  std::string name(className.size() > 3 ? className.substr(3) : std::string_view());
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

TableInfo D2TableMgr::LoadTable(const TextAsset* asset, int fieldLine, int contentLine) {
  if (!asset) return {};
  return LoadTableByText(asset->name, asset->text, fieldLine, contentLine);
}

TableInfo D2TableMgr::LoadTableByText(std::string_view tableName, std::string_view sourceText, int fieldLine, int contentLine) {
  if (sourceText.size() > kMaxTableBytes) {
    eng::log::Error("ParseTable name:" + std::string(tableName) + ": " + std::to_string(sourceText.size()) + " bytes, more than " +
                    std::to_string(kMaxTableBytes) + "; not read");
    return {};
  }
  // One copy of the text, shared by the rows whose cells point into it.
  const auto owned = std::make_shared<const std::string>(sourceText);
  const std::string_view tableText = *owned;
  TableInfo result;
  // Room for every line up to a bound, so a hostile file of line feeds cannot reserve gigabytes.
  result.reserve(std::min<std::size_t>(static_cast<std::size_t>(std::count(tableText.begin(), tableText.end(), '\n')) + 1, 1U << 16));
  std::shared_ptr<const TableHeader> header;
  std::vector<std::string_view> cells;
  int n = 0;
  std::size_t pos = 0;
  while (pos < tableText.size()) {
    std::size_t lf = tableText.find('\n', pos);
    if (lf == std::string_view::npos) lf = tableText.size();
    const std::string_view line = tableText.substr(pos, lf - pos);
    pos = lf + 1;
    if (line.empty()) continue;  // runs of line feeds make no lines
    // Counts blank lines but not empty ones, so n can fall behind an editor's line number: in
    // "a\n\n\r\nb" the lines a, \r and b are 1, 2 and 3. fieldLine and contentLine are compared
    // with this count.
    ++n;
    if (cell::Trim(line).empty()) continue;

    if (n == fieldLine) {
      SplitTabs(line, cells);
      if (cells.empty()) {
        eng::log::Error("ParseTable fieldCnt <= 0, name:" + std::string(tableName));
        return result;
      }
      std::vector<std::string> names;
      names.reserve(cells.size());
      for (const std::string_view c : cells) names.emplace_back(cell::Trim(c));
      header = std::make_shared<const TableHeader>(std::move(names));
    } else if (n >= contentLine) {
      // A field line of only white space is passed over above and leaves header null, so the first
      // content line ends the parse with no rows.
      if (!header) {
        eng::log::Error("ParseTable fieldCnt null(fieldLine: " + std::to_string(fieldLine) + "), name: " + std::string(tableName));
        return result;
      }
      if (result.size() >= static_cast<std::size_t>(kMaxTableRows)) {
        eng::log::Error("ParseTable line " + std::to_string(n) + ": more than " + std::to_string(kMaxTableRows) +
                        " rows; this row and the rest are not read, name:" + std::string(tableName));
        return result;
      }
      SplitTabs(line, cells);
      // A line without tabs is dropped only when the header has two or more columns; in a
      // one-column table it is a normal row.
      if (cells.size() <= 1 && cells.size() < header->size()) {
        eng::log::Error("这是一个空行,表:" + std::string(tableName) + " , 行:" + std::to_string(n));
        continue;
      }
      std::vector<std::string_view> values;
      values.reserve(header->size());
      // A short line gives fewer values than there are column names, and surplus cells are
      // dropped: 5 cells under 3 names keep 3.
      for (std::size_t i = 0; i < header->size() && i < cells.size(); ++i) values.push_back(cell::Trim(cells[i]));
      if (!result.try_add(std::string(cells.front()), TableRow(header, owned, std::move(values), n))) {
        eng::log::Error("ParseTable line " + std::to_string(n) + ": An item with the same key has already been added. Key: " +
                        std::string(cells.front()) + ", name:" + std::string(tableName));
      }
    }
  }
  return result;
}

void D2TableMgr::ReportRowFailure(std::string_view shortName, int line, std::string_view what) {
  eng::log::Error(what);
  eng::log::Error(std::string(shortName) + "表第" + std::to_string(line) + "行解析错误 字段填写错误或是枚举不存在或是存在空行");
}

}  // namespace cw
