#pragma once
// The parsed, not yet converted form of a design table: rows of trimmed cell texts addressed by
// column name, in file order.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "refdata/OrderedMap.hpp"

namespace cw {

/// The column names of one table (its header line), shared by all of its rows.
class TableHeader {
 public:
  explicit TableHeader(std::vector<std::string> names);
  const std::vector<std::string>& Names() const { return names_; }
  std::size_t size() const { return names_.size(); }
  /// Position of the column, or npos. A name written twice refers to its first column.
  /// Row classes read their columns in header order, so the column after the previous hit is
  /// tried before the hash look-up.
  std::size_t IndexOf(std::string_view name) const;

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  std::vector<std::string> names_;
  std::unordered_map<std::string, std::size_t, TransparentStringHash, std::equal_to<>> index_;
  std::vector<bool> firstOfName_;     // false for a repeated name, which the hint must skip
  mutable std::size_t nextGuess_ = 0;  // main thread only, like all table loading
};

/// One data row: column name -> cell text, one cell per header column (missing cells are empty).
/// Cells are views into the table's text, which every row of the table keeps alive.
class TableRow {
 public:
  TableRow() = default;
  TableRow(std::shared_ptr<const TableHeader> header, std::shared_ptr<const std::string> text, std::vector<std::string_view> cells,
           int sourceLine);

  /// The cell of `column`, or null when the table has no such column.
  const std::string_view* Find(std::string_view column) const;
  std::size_t size() const { return cells_.size(); }
  const std::string& ColumnName(std::size_t i) const { return header_->Names()[i]; }
  std::string_view Cell(std::size_t i) const { return cells_[i]; }
  /// The row's number among the file's non-empty lines (the number used in parse reports).
  int SourceLine() const { return sourceLine_; }

 private:
  std::shared_ptr<const TableHeader> header_;
  std::shared_ptr<const std::string> text_;
  std::vector<std::string_view> cells_;
  int sourceLine_ = 0;
};

/// A parsed table: row key text (the first cell as written) -> row, in file order.
using TableInfo = OrderedMap<std::string, TableRow>;

}  // namespace cw
