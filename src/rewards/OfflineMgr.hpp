#pragma once
// Measures the time spent away from the game with the wall clock and a stored timestamp, and
// offers it as earnings when the player comes back. The offer itself is shown by the ads window,
// which registers itself here at start-up (the window lives in a layer above this one).
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/Singleton.hpp"

namespace cw {

class OfflineMgr : public Singleton<OfflineMgr> {
 public:
  static constexpr std::string_view OFFLINE_DATE_KEY = "OfflineDate";
  static constexpr int kMaxOffTime = 1800;     // seconds: longest absence that is paid
  static constexpr int kShowWindowTime = 60;  // seconds: shortest absence that is offered
  /// While the game is in front, the stored second is brought up to date this often (seconds of
  /// wall clock), so a kill or a crash counts as time away only what follows it.
  static constexpr int kRefreshSeconds = 5;

  /// When the player last left or came back, seconds since 1970-01-01 UTC; 0 = never stored.
  std::int64_t OfflineDate() const { return m_offlineDate; }
  /// Stores the value and writes it under "OfflineDate" as decimal text.
  void SetOfflineDate(std::int64_t seconds);

  /// Once, when the main state begins: reads the stored second and pays the time since. A stored
  /// text that is not a decimal integer counts as nothing stored (logged as an error).
  void Init();
  /// true: the app lost focus or quits (the current second is stored); false: it regained focus
  /// (the time away since the stored second is offered when at least 60 s, capped at 1800 s, and
  /// the current second is stored). Ignored before Init.
  void OnPause(bool pause);
  /// Once a frame: while the game is in front (from Init or a regained focus until focus is
  /// lost), stores the current second when the stored one is kRefreshSeconds old or from the
  /// future. The write joins the frame's transaction. A host that learns of its own quit by other
  /// means (a page's quit marker) may simply call OnPause(true).
  void Update();
  /// The capped time away as OnPause(false) would compute it, storing nothing.
  std::int64_t CountOffTime() const;
  /// The whole time away measured by the last return, before the cap (seconds, 0 before any);
  /// the offline window says how long the player was away beside what it pays.
  std::int64_t lastAwaySeconds() const { return lastAway_; }
  void Clear() {}
  void InitMsg() {}
  void ClearMsg() {}

  std::int64_t m_offlineDate = 0;
  bool hasInit = false;
  std::int64_t lastAway_ = 0;
  int maxOffTime = kMaxOffTime;
  int showWindowTime = kShowWindowTime;

 private:
  std::int64_t AwayAt(std::int64_t now) const;
  bool inFront_ = false;
};

}  // namespace cw
