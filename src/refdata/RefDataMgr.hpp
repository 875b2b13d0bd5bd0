#pragma once
// Loads every design table the game needs, once, during start-up.
#include "refdata/BaseRefDataMgr.hpp"

namespace cw {

class RefDataMgr : public BaseRefDataMgr<RefDataMgr> {
 public:
  /// Loads units, car parts, then facilities into their cacheMaps. The maps are emptied first,
  /// so a second call reflects the files exactly.
  void InitBasic();
  /// Empties every table map (the world reset: a new run loads its own tables). The records
  /// built from the rows must be gone first.
  static void ClearTables();
};

}  // namespace cw
