#pragma once
// Loads the text asset of one row class into its map through the game's asset look-up.
#include <string>

#include "core/LocalAssetMgr.hpp"
#include "core/Singleton.hpp"
#include "platform/log/Log.hpp"
#include "refdata/D2TableMgr.hpp"

namespace cw {

template <class T>
class BaseRefDataMgr : public Singleton<T> {
 public:
  /// Reads "refdata/<name>" (name from TValue's class name) and converts it into `table`.
  /// Synchronous: `table` is filled when this returns. A missing asset leaves it as it was.
  template <class TKey, class TValue>
  static void LoadGeneric(RefMap<TKey, TValue>& table) {
    const std::string name = RefTableName<TValue>();
    eng::log::Info("LoadTable:<" + name + "> start ...");
    LocalAssetMgr::Instance().Load_RefData(name, [&table](const TextAsset* asset) {
      const TableInfo info = D2TableMgr::LoadTable(asset, 2, 3);
      D2TableMgr::LoadByTable<TKey, TValue>(table, info);
    });
  }
};

}  // namespace cw
