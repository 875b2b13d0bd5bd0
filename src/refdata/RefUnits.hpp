#pragma once
// One row of the small units table. It is loaded at start-up; nothing in the game reads it.
#include <string>
#include <string_view>

#include "refdata/D2TableMgr.hpp"
#include "refdata/RefBase.hpp"

namespace cw {

class RefUnits : public RefBase {
 public:
  static constexpr std::string_view ClassName = "RefUnits";

  int UnitsID = 0;
  std::string Part;

  std::string GetFirstKeyName() const override { return "UnitsID"; }
  std::string_view GetClassName() const override { return ClassName; }
  void LoadByLine(const TableRow& row, int lineIndex) override;

  static RefMap<int, RefUnits> cacheMap;
};

}  // namespace cw
