/*
 * Keeps a recent wall-clock second in the local save and, on a return, offers the gap up to now
 * through the offers port. Update moves that second forward while the game is in front, and
 * OnPause stores it on leaving.
 */
#include "rewards/OfflineMgr.hpp"

#include <algorithm>

#include <charconv>
#include <string>

#include "core/GamePorts.hpp"

#include "core/LocalSave.hpp"
#include "core/TimeMgr.hpp"
#include "platform/log/Log.hpp"

namespace cw {
namespace {
/// The stored second, or 0 when the text is not a plain non-negative decimal integer.
std::int64_t ParseOfflineDate(const std::string& text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character that does not fit, so ptr is checked too: 12x parses
  // as 12 but counts as 0.
  if (text.empty() || ec != std::errc() || ptr != end || value < 0) {
    eng::log::Error("OfflineMgr: stored OfflineDate \"" + text + "\" is not a decimal integer; counted as never stored");
    return 0;
  }
  return value;
}
}  // namespace

void OfflineMgr::SetOfflineDate(std::int64_t seconds) {
  m_offlineDate = seconds;
  LocalSave::SetString(OFFLINE_DATE_KEY, std::to_string(seconds));
}

void OfflineMgr::Init() {
  m_offlineDate = ParseOfflineDate(LocalSave::GetString(OFFLINE_DATE_KEY, "0"));
  hasInit = true;
  // Treats the start as a return; hasInit must be set first, or OnPause would ignore the call.
  OnPause(false);
}

std::int64_t OfflineMgr::CountOffTime() const { return AwayAt(TimeMgr::GetTimeStamp(true)); }

std::int64_t OfflineMgr::AwayAt(std::int64_t now) const {
  // Nothing stored means a first start; a clock set back gives a negative time, which pays nothing.
  const std::int64_t away = m_offlineDate == 0 ? 0 : now - m_offlineDate;
  return away > maxOffTime ? maxOffTime : away;
}

void OfflineMgr::Update() {
  if (!hasInit || !inFront_) return;
  const std::int64_t now = TimeMgr::GetTimeStamp(true);
  if (now - m_offlineDate >= kRefreshSeconds || now < m_offlineDate) SetOfflineDate(now);
}

void OfflineMgr::OnPause(bool pause) {
  if (!hasInit) return;
  const std::int64_t now = TimeMgr::GetTimeStamp(true);
  inFront_ = !pause;
  if (pause) {
    SetOfflineDate(now);
    return;
  }
  // Both measures need the old second, before SetOfflineDate overwrites it. With the default
  // limits, 4000 s away gives 1800 here and 4000 in lastAway_; 59 s offers nothing.
  const std::int64_t away = AwayAt(now);
  lastAway_ = m_offlineDate == 0 ? 0 : std::max<std::int64_t>(0, now - m_offlineDate);
  eng::log::Info("OffTime :" + std::to_string(away));
  SetOfflineDate(now);
  if (away < showWindowTime) return;
  if (IOffers* offers = Ports().offers) offers->OfferOfflineEarnings(away);
  else eng::log::Warning("OfflineMgr: no window to offer " + std::to_string(away) + " s of offline earnings");
}

}  // namespace cw
