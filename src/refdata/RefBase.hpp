#pragma once
// Base of every design-table row. A row class reads its columns in LoadByLine through the typed
// getters below; the getters report badly written cells and either default or fail the row.
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/EnumNames.hpp"
#include "refdata/CellText.hpp"
#include "refdata/TableRow.hpp"

namespace cw {

/// Thrown by a getter when a cell makes the whole row unusable; the loader catches it per row,
/// reports it and drops the row.
class TableRowError : public std::runtime_error {
 public:
  explicit TableRowError(std::string message) : std::runtime_error(message), message_(std::move(message)) {}
  /// The whole text; what() would stop at the first NUL byte a cell may contain.
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};

class RefBase {
 public:
  virtual ~RefBase() = default;

  /// Name of the key column; every row class overrides it.
  virtual std::string GetFirstKeyName() const { return "refbase"; }
  /// Stores `row` as the row being converted and `line` as this record's line index; row classes
  /// call this first and then read their columns.
  virtual void LoadByLine(const TableRow& row, int line);
  /// The row class's name as used in reports ("RefFacilityData").
  virtual std::string_view GetClassName() const { return "RefBase"; }

  /// The row's line index (converted rows counted from 3), kept for reports.
  int line = 0;

  /// The row currently being converted; null outside a conversion. Not owned.
  static const TableRow* lineValue;
  /// Forgets the row being converted.
  static void ClearData() { lineValue = nullptr; }

 protected:
  int GetInt(std::string_view key) const;
  float GetFloat(std::string_view key) const;
  bool GetBool(std::string_view key) const;
  std::string GetString(std::string_view key) const;
  /// Empty -> the value 0; a name in any letter case or a defined value's number; anything else
  /// (and a missing column) fails the row.
  template <class E>
  E GetEnum(std::string_view key) const;
  /// Elements separated by ";", each trimmed. int: empty element -> 0, non-integer fails the row.
  /// Enumeration: converted like GetEnum. A missing column is reported and yields an empty list.
  template <class T>
  std::vector<T> GetList(std::string_view key) const;

  /// Logs the column report for `key` with `text`.
  void ReportColumn(std::string_view key, std::string_view text) const;
  /// Where a row failure happened, appended to failure texts: " (RefCarPart line 4, column X)".
  std::string Where(std::string_view key) const;

 private:
  /// The cell of `key` in the current row, or null after reporting the missing column.
  const std::string_view* CellOrReport(std::string_view key) const;
  template <class E>
  E ParseEnumOrFail(std::string_view key, std::string_view text) const;
  int ParseListIntOrFail(std::string_view key, std::string_view text) const;
};

template <class E>
E RefBase::ParseEnumOrFail(std::string_view key, std::string_view text) const {
  if (text.empty()) return static_cast<E>(0);
  for (const auto& [v, name] : EnumInfo<E>::entries)
    if (cell::EqualsIgnoreCase(name, text)) return v;
  if (const auto n = cell::ParseInt(text)) {
    const auto v = static_cast<E>(*n);
    if (EnumIsDefined(v)) return v;
  }
  throw TableRowError("Requested value '" + std::string(text) + "' was not found" + Where(key));
}

template <class E>
E RefBase::GetEnum(std::string_view key) const {
  static_assert(std::is_enum_v<E>);
  const std::string_view* cellText = CellOrReport(key);
  if (!cellText) throw TableRowError("Column '" + std::string(key) + "' is missing" + Where(key));
  return ParseEnumOrFail<E>(key, cell::Trim(*cellText));
}

template <class T>
std::vector<T> RefBase::GetList(std::string_view key) const {
  std::vector<T> out;
  const std::string_view* cellText = CellOrReport(key);
  if (!cellText || cellText->empty()) return out;
  std::string_view rest = *cellText;
  while (true) {
    const std::size_t sep = rest.find(';');
    const std::string_view element = cell::Trim(rest.substr(0, sep));
    if constexpr (std::is_enum_v<T>) {
      out.push_back(ParseEnumOrFail<T>(key, element));
    } else {
      static_assert(std::is_same_v<T, int>, "lists hold int or an enumeration");
      out.push_back(ParseListIntOrFail(key, element));
    }
    if (sep == std::string_view::npos) break;
    rest.remove_prefix(sep + 1);
  }
  return out;
}

}  // namespace cw
