/*
 * Turns a debug command into a game operation and into the script line that repeats it. A table
 * row per command supplies its name, its help and the argument fields that belong in that line.
 * Run picks the operation, logs a failure, keeps a short outcome text, then serializes the command
 * and hands the line to the recording and the sink. The name in the table is also the key by which
 * commands without a case of their own find their debug message.
 */
#include "debug/PanelActions.hpp"

#include <nlohmann/json.hpp>

#include "core/SendType.hpp"
#include "platform/input/ActionRecorder.hpp"
#include "platform/log/Log.hpp"
#include "player/DebugOps.hpp"

namespace cw::panel {
namespace {

// The four flags decide which CommandArgs fields ScriptAction writes. Run does not read them, so
// they have to agree with the arguments its switch passes on, or a replayed line would lack a
// field.
struct CommandInfo {
  Command command;
  std::string_view name;
  std::string_view help;
  bool facility, part, currency, count;
};
// The size comes from kCommands, so an extra row does not compile, but a forgotten one does: it
// becomes a zeroed entry with an empty name.
constexpr std::array<CommandInfo, kCommands.size()> kInfo{{
    {Command::Deliver, "Deliver", "units arrive at the facility without a worker", true, false, true, true},
    {Command::DeliverCar, "DeliverCar", "units arrive at the car part without a worker", false, true, true, true},
    {Command::RewardFacility, "RewardFacility", "the facility under way is finished (the CompleteBuild reward)", false, false, false, false},
    {Command::RewardCarPart, "RewardCarPart", "the car part under way is finished (the CompleteAirPart reward)", false, false, false, false},
    {Command::Refill, "Refill", "the resource point's truck has unloaded: full stock", true, false, false, false},
    {Command::AddStock, "AddStock", "extra stock at the resource point", true, false, false, true},
    {Command::UnlockAllFacility, "UnlockAllFacility", "every facility below its top level gains a level", false, false, false, false},
    {Command::CheatResetCar, "CheatResetCar", "the car goes back to level 1, its parts unbuilt, its queue empty", false, false, false, false},
    {Command::CheatCarComplete, "CheatCarComplete", "a copy of the current car drives to a parking place", false, false, false, false},
    {Command::AddAdsResources, "AddAdsResources", "100 more units at both resource points", false, false, false, false},
    {Command::CheatRewardAdReady, "CheatRewardAdReady", "the extra worker's and the manager's offers come up", false, false, false, false},
    {Command::CheatRewardADHide, "CheatRewardADHide", "those two offers or boosts end", false, false, false, false},
    {Command::CheatRewardADShow, "CheatRewardADShow", "those two boosts are granted without an advertisement", false, false, false, false},
}};

const CommandInfo& InfoOf(Command command) {
  for (const CommandInfo& info : kInfo)
    if (info.command == command) return info;
  return kInfo.front();  // every command has its row (the panel test walks them all)
}

}  // namespace

std::string_view CommandName(Command command) { return InfoOf(command).name; }
std::string_view CommandHelp(Command command) { return InfoOf(command).help; }

// The ordered JSON type keeps insertion order, so "do" comes first. Refill at 1001 gives
// {"do":"Refill","facility":1001}, whatever part, currency and count hold.
std::string PanelActions::ScriptAction(Command command, const CommandArgs& args) {
  const CommandInfo& info = InfoOf(command);
  nlohmann::ordered_json line;
  line["do"] = info.name;
  if (info.facility) line["facility"] = args.facility;
  if (info.part) line["part"] = args.part;
  if (info.currency) line["currency"] = ToString(args.currency);
  if (info.count) line["count"] = args.count;
  return line.dump();
}

player::Result PanelActions::Run(Command command, const CommandArgs& args) {
  player::Result result;
  switch (command) {
    case Command::Deliver: result = debug::Deliver(args.facility, args.currency, args.count); break;
    case Command::DeliverCar: result = debug::DeliverCar(args.part, args.currency, args.count); break;
    case Command::RewardFacility: result = debug::RewardFacility(); break;
    case Command::RewardCarPart: result = debug::RewardCarPart(); break;
    case Command::Refill: result = debug::Refill(args.facility); break;
    case Command::AddStock: result = debug::AddStock(args.facility, args.count); break;
    // A command added to the enum without a case lands here too, and ends as NoTarget unless a
    // debug message bears its name.
    default:
      // The rest are the managers' debug messages, named as the commands.
      if (const auto code = debug::DebugCodeNamed(CommandName(command))) result = debug::SendDebugCode(*code);
      else result = {player::Outcome::NoTarget, std::string(CommandName(command)) + " has no debug message"};
      break;
  }
  const std::string name(CommandName(command));
  // Logged as the script player logs its steps' outcomes.
  if (result.outcome == player::Outcome::NoTarget) eng::log::Warning("debug panel: " + result.why);
  else if (result.outcome == player::Outcome::Refused) eng::log::Info("debug panel: " + name + " refused: " + result.why);
  // A missing target reads "Refill: " plus the reason, without the word "refused".
  lastOutcome_ = result.ok() ? name + ": done" : name + (result.outcome == player::Outcome::Refused ? " refused: " : ": ") + result.why;
  // The one place the panel's actions leave for a recording, noted in the frame they ran in.
  const std::string line = ScriptAction(command, args);
  eng::recording::NoteAction(line);
  // The sink may be empty, and calling an empty std::function throws. It receives a view of a
  // local string, so it must copy what it keeps.
  if (sink_) sink_(line);
  return result;
}

}  // namespace cw::panel
