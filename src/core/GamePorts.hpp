#pragma once
// Every call a lower layer makes upward, in one place. A lower layer cannot include the windows or
// managers above it, so it calls one of these ports; the game session fills all of them once per
// world (game/Ports.cpp) and start-up refuses to run while one is missing, naming it
// ("Launch: game port <name> missing; the game cannot start"): a forgotten registration is a
// start-up error, never a dead button.
//
// Form and lifetime, the same for every port: a plain interface pointer, not owned, to a
// process-long object of the layer that implements it. The ports are empty after a world reset
// until the session fills them again. Before that (unit fixtures of a lower layer) a call finds a
// null port; each caller then logs and drops the call, as its comment says.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/ADRewardType.hpp"

namespace cw {

/// What entering a game state shows (GameStateMgr::SwitchState).
class IStateScreens {
 public:
  virtual ~IStateScreens() = default;
  virtual void CloseWindowGroup(int group) = 0;
  virtual void OpenLoading() = 0;
  /// The main window, then the top bar, then play begins (BattleMgr::StartBattle).
  virtual void OpenMain() = 0;
};

/// The short message tip ("Queue Max", "AD Is Not Ready").
class IPlayerTip {
 public:
  virtual ~IPlayerTip() = default;
  virtual void ShowTip(std::string_view text) = 0;
};

/// The showcase window for a finished car.
class IShowcase {
 public:
  virtual ~IShowcase() = default;
  /// `model` is the car model number, 1 or 2.
  virtual void OpenShowcase(int model) = 0;
};

/// The offline tracker, started when play begins.
class IOfflineTracker {
 public:
  virtual ~IOfflineTracker() = default;
  virtual void StartTracker() = 0;
};

/// The rating prompt.
class IRatePrompt {
 public:
  virtual ~IRatePrompt() = default;
  virtual void OpenRatePrompt() = 0;
};

/// Where each reward is offered: the ads window.
class IOffers {
 public:
  virtual ~IOffers() = default;
  /// Opens the offer of `type`; `watched` runs once after its advertisement was watched (the
  /// queue buttons pass the build that joins the queue; may be empty).
  virtual void OpenOffer(ADRewardType type, std::function<void()> watched) = 0;
  /// A tap on a reward character: opens its offer only over the bare main screen.
  virtual void OfferFromScene(ADRewardType type) = 0;
  /// Opens the offline earnings for `seconds` away.
  virtual void OfferOfflineEarnings(std::int64_t seconds) = 0;
  /// The reward whose offer is on screen, if any (an offer on screen must not lapse).
  virtual std::optional<ADRewardType> OfferOnScreen() const = 0;
  /// The offer's buttons, as a finger presses them.
  enum class Button { Watch, Collect };
  /// Presses `button` of the offer on screen; false when it is not shown or not interactable.
  virtual bool PressOfferButton(Button button) = 0;
};

/// The hired extra worker, asked by the reward timers below the workers: its next offer is not
/// counted towards while the last one is still in the scene (walking off).
class IExtraWorker {
 public:
  virtual ~IExtraWorker() = default;
  virtual bool IsInScene() const = 0;
};

enum class StandInAdKind { Rewarded, Interstitial };

/// The screen the stand-in advertisements are drawn on (without one, in fixtures of the services
/// alone, an advertisement still plays and pays, unseen).
class IStandInAdScreen {
 public:
  virtual ~IStandInAdScreen() = default;
  /// An advertisement starts playing for `seconds` of game time (> 0).
  virtual void BeginAd(StandInAdKind kind, float seconds) = 0;
  /// It stopped: played to the end, or failed to show. Called before the bundle's notices.
  virtual void EndAd() = 0;
};

/// One member per port. Adding one: a member here and its line in ForEachPort.
struct GamePorts {
  IStateScreens* states = nullptr;
  IPlayerTip* tip = nullptr;
  IShowcase* showcase = nullptr;
  IOfflineTracker* offlineTracker = nullptr;
  IRatePrompt* ratePrompt = nullptr;
  IOffers* offers = nullptr;
  IStandInAdScreen* adScreen = nullptr;
  IExtraWorker* extraWorker = nullptr;
};

/// Calls `f(name, pointer)` for every port, in declaration order.
template <class F>
void ForEachPort(const GamePorts& p, F&& f) {
  f("states", p.states);
  f("tip", p.tip);
  f("showcase", p.showcase);
  f("offlineTracker", p.offlineTracker);
  f("ratePrompt", p.ratePrompt);
  f("offers", p.offers);
  f("adScreen", p.adScreen);
  f("extraWorker", p.extraWorker);
}

/// The ports of this world.
const GamePorts& Ports();
/// Replaces every port (the game session, once per world; a world reset empties them).
void SetGamePorts(const GamePorts& ports);
/// The names of the ports still missing, comma-separated; empty when all are filled.
std::string MissingPorts();

}  // namespace cw
