#pragma once
// Loads every design table the game needs, once, during start-up.
#include "refdata/BaseRefDataMgr.hpp"

namespace cw {

class RefDataMgr : public BaseRefDataMgr<RefDataMgr> {
 public:
  /// Loads units, car parts, then facilities into their cacheMaps. The maps are emptied first,
  /// so a second call reflects the files exactly.
  void InitBasic();
};

}  // namespace cw
