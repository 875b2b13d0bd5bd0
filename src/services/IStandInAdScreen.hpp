#pragma once
// What the stand-in bundle puts on screen while one of its advertisements plays. The drawing
// lives in a game layer above the services, which registers it at start-up; without one the
// advertisement still plays (and pays) unseen, as in tests of the services alone.
namespace cw {

enum class StandInAdKind { Rewarded, Interstitial };

class IStandInAdScreen {
 public:
  virtual ~IStandInAdScreen() = default;
  /// An advertisement starts playing for `seconds` of game time (> 0).
  virtual void BeginAd(StandInAdKind kind, float seconds) = 0;
  /// It stopped: played to the end, or failed to show. Called before the bundle's notices.
  virtual void EndAd() = 0;
};

}  // namespace cw
