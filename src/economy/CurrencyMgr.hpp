#pragma once
// The persisted gold balance. Nothing in play spends or shows gold; the balance is kept so that
// saved games and the GoldChange announcement stay meaningful.
#include "core/Singleton.hpp"

namespace cw {

class CurrencyMgr : public Singleton<CurrencyMgr> {
 public:
  /// Save key of the balance.
  static constexpr const char* GOLD_KEY = "Gold";

  /// Loads the balance (default 0).
  void Init();
  void Clear() {}

  int Gold() const { return gold_; }
  /// Stores, saves and announces GoldChange [new - old, new].
  void SetGold(int value);

 private:
  friend class Singleton<CurrencyMgr>;
  CurrencyMgr() = default;
  int gold_ = 0;
};

}  // namespace cw
