#include "economy/CurrencyMgr.hpp"

#include "core/LocalSave.hpp"
#include "core/Send.hpp"

namespace cw {

void CurrencyMgr::Init() { gold_ = LocalSave::GetInt(GOLD_KEY, 0); }

void CurrencyMgr::SetGold(int value) {
  const int old = gold_;
  gold_ = value;
  LocalSave::SetInt(GOLD_KEY, value);
  // Wrapping subtraction: the difference of two extreme balances must not be undefined.
  const int change = static_cast<int>(static_cast<unsigned>(value) - static_cast<unsigned>(old));
  Send::SendMsg(SendType::GoldChange, {MsgArg::Int(change), MsgArg::Int(value)});
}

}  // namespace cw
