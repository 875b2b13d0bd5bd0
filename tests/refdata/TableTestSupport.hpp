/*
 * Builds tab-separated table text for tests and parses it back into typed rows. FacilityColumns
 * fixes the column order, FacilityRow fills one row in that order, and FacilityTable puts a
 * description line and the column names above the rows. LoadRows hands such a text to the table
 * manager and returns the converted rows keyed by int.
 */
#pragma once
// Small builders for table texts in tests: a facility header and rows with chosen cells.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "refdata/D2TableMgr.hpp"

namespace cwtest {

inline const std::vector<std::string>& FacilityColumns() {
  static const std::vector<std::string> cols{"BuildIndex", "FacilityType", "MaxLevel", "DefUnlock", "UseResearch",
                                             "BaseGrass", "GrassAdd", "BaseIron", "IronAdd", "Tittle",
                                             "Content", "Icon", "CreateTime", "CurrencyType", "ProductionType"};
  return cols;
}

inline std::string Join(const std::vector<std::string>& cells) {
  std::string out;
  for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? "\t" : "") + cells[i];
  return out;
}

/// A facility row with sensible cells, `over` replacing some of them.
inline std::string FacilityRow(int buildIndex, const std::map<std::string, std::string>& over = {}) {
  std::map<std::string, std::string> cells{{"BuildIndex", std::to_string(buildIndex)},
                                           {"FacilityType", "Glass3Device"},
                                           {"MaxLevel", "10"},
                                           {"DefUnlock", "FALSE"},
                                           {"UseResearch", "FALSE"},
                                           {"BaseGrass", "4"},
                                           {"GrassAdd", "6"},
                                           {"BaseIron", "6"},
                                           {"IronAdd", "8"},
                                           {"Tittle", "Glass Press"},
                                           {"Content", "Presses glass."},
                                           {"Icon", "Glass3Device"},
                                           {"CreateTime", "2.0"},
                                           {"CurrencyType", "Glass"},
                                           {"ProductionType", "Glass3"}};
  // Overrides go in after the defaults, so they win: {"MaxLevel", "3"} turns 10 into 3 and leaves
  // the other cells alone. A key that is not a column name is stored here but skipped by the loop
  // below, so a misspelt one changes nothing and raises no error.
  for (const auto& [k, v] : over) cells[k] = v;
  std::vector<std::string> ordered;
  for (const auto& c : FacilityColumns()) ordered.push_back(cells[c]);
  return Join(ordered);
}

inline std::string FacilityTable(const std::vector<std::string>& rows) {
  std::string text = "description\n" + Join(FacilityColumns()) + "\n";
  for (const auto& r : rows) text += r + "\n";
  return text;
}

/// Parses and converts `text` as table `name` into a fresh map.
template <class T>
cw::RefMap<int, T> LoadRows(std::string_view text, std::string_view name = "t") {
  // The 2 and 3 passed below match the layout FacilityTable writes: column names on the second
  // line, rows from the third.
  cw::RefMap<int, T> map;
  cw::D2TableMgr::LoadByTable<int, T>(map, cw::D2TableMgr::LoadTableByText(name, text, 2, 3));
  return map;
}

}  // namespace cwtest
