/*
 * Turns the cells of the row being converted into typed values. LoadByLine keeps a pointer to the
 * row in a static that all records share, and the getters look their columns up there through
 * CellOrReport. D2TableMgr clears the pointer after each record, so getters find cells only during
 * a conversion, and only one conversion may run at a time.
 */
#include "refdata/RefBase.hpp"

#include "platform/log/Log.hpp"

namespace cw {

const TableRow* RefBase::lineValue = nullptr;

void RefBase::LoadByLine(const TableRow& row, int lineIndex) {
  lineValue = &row;
  line = lineIndex;
}

void RefBase::ReportColumn(std::string_view key, std::string_view text) const {
  std::string msg = "表\"";
  msg += GetClassName();
  msg += "\"：第";
  msg += std::to_string(line);
  msg += "行第";
  msg += key;
  msg += "列数据填写错误: ";
  msg += text;
  eng::log::Error(msg);
}

std::string RefBase::Where(std::string_view key) const {
  return " (" + std::string(GetClassName()) + " line " + std::to_string(line) + ", column " + std::string(key) + ")";
}

const std::string_view* RefBase::CellOrReport(std::string_view key) const {
  const std::string_view* cellText = lineValue ? lineValue->Find(key) : nullptr;
  if (!cellText) ReportColumn(key, "");
  return cellText;
}

int RefBase::GetInt(std::string_view key) const {
  const std::string_view* cellText = CellOrReport(key);
  if (!cellText) return 0;
  // Text that does not parse becomes 0 without a column report; only a missing column is logged
  // here.
  return cell::ParseInt(cell::Trim(*cellText)).value_or(0);
}

float RefBase::GetFloat(std::string_view key) const {
  const std::string_view* cellText = CellOrReport(key);
  if (!cellText) return 0.0F;
  return cell::ParseFloat(cell::Trim(*cellText)).value_or(0.0F);
}

bool RefBase::GetBool(std::string_view key) const {
  const std::string_view* cellText = CellOrReport(key);
  if (!cellText) return false;
  const std::string_view text = cell::Trim(*cellText);
  if (text.empty()) return false;
  if (cell::EqualsIgnoreCase(text, "true")) return true;
  if (cell::EqualsIgnoreCase(text, "false")) return false;
  // Text such as "1" or "yes" ends here: it is reported and read as false, while a blank cell is
  // false without a report.
  ReportColumn(key, text);
  return false;
}

std::string RefBase::GetString(std::string_view key) const {
  const std::string_view* cellText = CellOrReport(key);
  if (!cellText) return {};
  return std::string(cell::Trim(*cellText));
}

// For a cell "5;;7" GetList passes "5", "" and "7" and collects 5, 0, 7; "5;x" throws and drops
// the row.
int RefBase::ParseListIntOrFail(std::string_view key, std::string_view text) const {
  if (text.empty()) return 0;
  if (const auto n = cell::ParseInt(text)) return *n;
  throw TableRowError("Input string '" + std::string(text) + "' was not in a correct format" + Where(key));
}

}  // namespace cw
