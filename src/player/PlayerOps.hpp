#pragma once
// The player's operations: everything a player can do to the game, each with the rule that
// decides whether the player may do it now. The windows' buttons, the script player and the
// simulation call these and nothing below them, so none of them can do what a player cannot and
// no caller repeats a rule (the queue limit, the car being complete).
//
// Every operation returns at once; nothing waits for an advertisement. Refusals change nothing
// and say why; the caller decides whether to log them (a disabled button simply does nothing).
// Touching goes through the pointer like a finger, so whatever covers a target for a player
// covers it here too; scripts address interface controls by window path through cw::finger
// (ui/Finger.hpp), which presses controls through PressControl and taps scene objects through
// TapSceneObject.
#include <functional>
#include <string>
#include <string_view>

#include "player/Reason.hpp"

namespace eng {
class Node;
}

namespace cw::player {

enum class Outcome {
  Done,         // it happened
  Offered,      // the advertisement is offered (the ads window is open on it): it happens once
                // the player accepts with WatchAd and the advertisement has been watched
  AdRequested,  // it happens once the rewarded advertisement has been watched (or never, when
                // none is ready: the service shows "AD Is Not Ready")
  Refused,      // not possible now (a disabled or hidden button); nothing changed
  NoTarget,     // the facility, part or object does not exist
};

struct Result {
  Outcome outcome = Outcome::Done;
  Reason why;  // for Refused and NoTarget: what stood in the way, for logs
  bool ok() const { return outcome == Outcome::Done || outcome == Outcome::Offered || outcome == Outcome::AdRequested; }
};

// --- facilities (the facility window's row button) --------------------------------------------

/// The facility operations are a press of the facility's row button: each ends the first-build
/// guide (save key "Guide") whatever it then does, as the window's tap does.
///
/// Starts or upgrades facility `buildIndex` (locked or built, buildable, and no other facility
/// collecting material). A refusal says which of the facility's rules stood in the way:
/// "the facility may not build now (<cause>)".
Result StartFacility(int buildIndex);
/// Reserves the facility behind the one collecting material, paid with the "Schedule"
/// advertisement (offered through the offers port, GamePorts): refused when nothing is collecting, when it is already
/// queued, and (with the tip "Queue Max") when the queue is full.
Result QueueFacility(int buildIndex);
/// The row button as the window shows it: QueueFacility while a facility collects material,
/// else StartFacility.
Result PressFacilityButton(int buildIndex);

/// A queue reservation's advertisement is offered through the offers port (the ads window's
/// "Schedule" offer) and the queue operations answer Offered; the reservation is made once the
/// advertisement has been watched (never when refused). Without the port (fixtures without
/// windows) the advertisement plays straight away and they answer AdRequested.

// --- the car (the car window's row button) -----------------------------------------------------

/// Starts car part `partId` (its previous part done, its materials' facilities built, not under
/// way or done) and sends FreshLiftStep; refused as "the part may not start now (<cause>)".
Result StartCarPart(int partId);
/// Reserves the part behind the part under way, paid with the "Schedule" advertisement; refused
/// as QueueFacility is.
Result QueueCarPart(int partId);
/// The row button: QueueCarPart while a part is under way, else StartCarPart.
Result PressCarPartButton(int partId);

/// The showcase's button: the finished car drives to parking and the next car begins. Refused
/// unless every part of the car is done.
Result LeaveShowcase();

// --- rewards (filled in with the ad rewards) ---------------------------------------------------

/// Accepts the advertisement offer of reward `reward` (an ADRewardType name: "Manager",
/// "CarWorker", "Resources", "CompleteBuild", "CompleteAirPart", "Schedule", "Offline",
/// "AirpartResources"), as accepting it in the ads window or the reward panel does, only while
/// the player is offered it: the offer on screen, or one the player could open (a reward panel
/// button or the build overlay's boost), which opens the ads window on it first. Without the
/// offers port both this and CollectOffline are refused ("no reward is offered").
Result WatchAd(std::string_view reward);
/// Collects the offline earnings on offer, once; `doubled` watches the advertisement first.
Result CollectOffline(bool doubled);

// --- touching the screen -----------------------------------------------------------------------

/// Taps the scene object at node path `path` (from a root) at its collider's centre where the
/// main camera shows it. Refused, with the reason, when it is "hidden", has "no collider", there
/// is "no main camera", it is "off screen", "covered by <interface node>" or "behind another
/// object"; NoTarget ("no node <path>") when there is no such node.
Result TapSceneObject(std::string_view path);
/// Presses the interface control `control` at its centre through the pointer, as a finger would:
/// the one rule for every scripted press. Refused, with the reason, when it is "hidden", "not on
/// screen" (never laid out), "catches no press", "covered by <interface node>" (another control,
/// a window or its mask takes the press) or "disabled" (a button or a transparency group above it
/// that is not interactable).
Result PressControl(eng::Node& control);
/// PressControl on the button at plain node path `path` (from a root, no "[n]" picks; scripts use
/// ui/Finger.hpp for window paths). NoTarget when there is no such node or it is not a button.
Result PressButton(std::string_view path);

}  // namespace cw::player
