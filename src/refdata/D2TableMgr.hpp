#pragma once
// Parser of the design tables' tab-separated text and converter of its rows into row records.
//
// Text: lines are split at line feeds, empty pieces are dropped and the rest numbered from 1;
// a line that is blank after trimming is skipped but keeps its number. Line `fieldLine` is the
// header (tab-separated column names), lines from `contentLine` on are rows. Every problem is
// reported to the log and parsing goes on; nothing here throws to the caller.
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/LocalAssetMgr.hpp"
#include "platform/log/Log.hpp"
#include "refdata/CellText.hpp"
#include "refdata/OrderedMap.hpp"
#include "refdata/RefBase.hpp"
#include "refdata/TableRow.hpp"

namespace cw {

/// The asset name of a row class: its class name without the leading "Ref", in lower case
/// (RefCarPart -> "carpart").
std::string RefTableName(std::string_view className);
template <class TValue>
std::string RefTableName() {
  return RefTableName(TValue::ClassName);
}

/// The map a row class loads into: key -> record, in file row order.
template <class TKey, class TValue>
using RefMap = OrderedMap<TKey, std::shared_ptr<TValue>>;

class D2TableMgr {
 public:
  /// Largest table text parsed, in bytes (the shipped tables are under 2 KB). A larger one is
  /// reported ("ParseTable name:<name>: ... bytes, more than ...") and parsed as empty, so the
  /// game treats it as missing.
  static constexpr std::size_t kMaxTableBytes = std::size_t{4} << 20;
  /// Data rows read from one table; the rows past it are reported once ("ParseTable line <n>:
  /// more than ... rows") and not read.
  static constexpr int kMaxTableRows = 10000;
  /// Parses a loaded text asset; a missing asset (null) gives an empty table.
  static TableInfo LoadTable(const TextAsset* asset, int fieldLine, int contentLine);
  /// Parses `tableText`; `tableName` names the table in reports.
  static TableInfo LoadTableByText(std::string_view tableName, std::string_view tableText, int fieldLine, int contentLine);

  /// Converts every row of `tableInfo` into a TValue stored in `table` (a failing row is
  /// reported and skipped). Always returns true.
  template <class TKey, class TValue>
  static bool LoadByTable(RefMap<TKey, TValue>& table, const TableInfo& tableInfo);

  /// Converts one row with line index `line` and stores it under its key column's value,
  /// replacing a record with the same key. Throws TableRowError when the row is unusable.
  template <class TKey, class TValue>
  static void LoadGenericLineBySelf(RefMap<TKey, TValue>& table, const TableRow& row, int line);

 private:
  static void ReportRowFailure(std::string_view shortName, int line, std::string_view what);
};

namespace detail {
template <class TKey>
TKey ConvertKey(std::string_view text) {
  if constexpr (std::is_same_v<TKey, int>) {
    return cell::ParseInt(cell::Trim(text)).value_or(0);
  } else {
    static_assert(std::is_same_v<TKey, std::string>, "table keys are int or text");
    return std::string(cell::Trim(text));
  }
}
}  // namespace detail

template <class TKey, class TValue>
void D2TableMgr::LoadGenericLineBySelf(RefMap<TKey, TValue>& table, const TableRow& row, int line) {
  auto record = std::make_shared<TValue>();
  const std::string_view* keyCell = row.Find(record->GetFirstKeyName());
  TKey key = detail::ConvertKey<TKey>(keyCell ? *keyCell : std::string_view());
  // The current row must not outlive this conversion, whether it succeeds or throws.
  struct ClearGuard {
    ~ClearGuard() { RefBase::ClearData(); }
  } guard;
  record->LoadByLine(row, line);
  table.insert_or_assign(std::move(key), std::move(record));
}

template <class TKey, class TValue>
bool D2TableMgr::LoadByTable(RefMap<TKey, TValue>& table, const TableInfo& tableInfo) {
  const std::string shortName = RefTableName<TValue>();
  int line = 3;
  table.reserve(table.size() + tableInfo.size());
  for (const auto& entry : tableInfo) {
    try {
      LoadGenericLineBySelf<TKey, TValue>(table, entry.second, line);
    } catch (const TableRowError& e) {
      ReportRowFailure(shortName, line, e.Message());
    } catch (const std::exception& e) {
      ReportRowFailure(shortName, line, e.what());
    }
    ++line;
  }
  eng::log::Info("LoadTable:<" + shortName + "> end !!! cnt:" + std::to_string(table.size()));
  return true;
}

}  // namespace cw
