#pragma once
// What the debug panel's buttons do: every debug command of the managers and every debug action
// of the scripts, run through the same operations the scripts call (player/DebugOps), so each
// one logs "debug action: ..." exactly as a script's does. Every action that ran is also noted,
// as the script action that repeats it, to the recording (eng::recording::NoteAction), so a
// recording made while the panel is used (--record) contains the panel's actions and replays
// them; the action sink gets the same line.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "player/PlayerOps.hpp"
#include "refdata/EnumCurrencyType.hpp"

namespace cw::panel {

/// The panel's commands; each one's name is its script action ("Deliver", "CheatCarComplete").
enum class Command {
  // The scripts' debug actions.
  Deliver,
  DeliverCar,
  RewardFacility,
  RewardCarPart,
  Refill,
  AddStock,
  // The managers' debug messages, which nothing in the game sends.
  UnlockAllFacility,
  CheatResetCar,
  CheatCarComplete,
  AddAdsResources,
  CheatRewardAdReady,
  CheatRewardADHide,
  CheatRewardADShow,
};
inline constexpr std::array<Command, 13> kCommands{
    Command::Deliver,           Command::DeliverCar,      Command::RewardFacility,     Command::RewardCarPart,
    Command::Refill,            Command::AddStock,        Command::UnlockAllFacility,  Command::CheatResetCar,
    Command::CheatCarComplete,  Command::AddAdsResources, Command::CheatRewardAdReady, Command::CheatRewardADHide,
    Command::CheatRewardADShow,
};
/// The script action name of `command`.
std::string_view CommandName(Command command);
/// What the command does, for the button's tooltip.
std::string_view CommandHelp(Command command);

/// The fields a command reads (the others are ignored): the facility for Deliver, Refill and
/// AddStock (a BuildIndex), the car part for DeliverCar (its id), the material for the two
/// deliveries, and the count for the deliveries and AddStock (>= 1).
struct CommandArgs {
  int facility = 0;
  int part = 0;
  EnumCurrencyType currency = EnumCurrencyType::Glass;
  int count = 1;
};

/// Receives every action the panel ran as a script action without its time ("at"), as the
/// recording takes it: {"do":"AddStock","facility":1001,"count":10}.
using ActionLineSink = std::function<void(std::string_view line)>;

class PanelActions {
 public:
  explicit PanelActions(ActionLineSink sink = {}) : sink_(std::move(sink)) {}

  /// Runs `command` now. Refusals and missing targets are logged as a script's are, and the line
  /// is handed on all the same: replayed, it meets the same refusal.
  player::Result Run(Command command, const CommandArgs& args);
  /// The script action that repeats `command` with `args`, without its time.
  static std::string ScriptAction(Command command, const CommandArgs& args);

  void SetSink(ActionLineSink sink) { sink_ = std::move(sink); }
  /// What the last Run did, for the panel ("Deliver: done", "Refill refused: ...").
  const std::string& lastOutcome() const { return lastOutcome_; }

 private:
  ActionLineSink sink_;
  std::string lastOutcome_;
};

}  // namespace cw::panel
