#pragma once
// Scripted input: a timed list of actions read from a JSON-lines file and applied through the
// player's own operations (player/PlayerOps), so a headless run plays the factory the same way
// every time and can do nothing a player could not. The debug actions (player/DebugOps) are the
// exception, and the run logs each one. The format is described in docs/script-input.md.
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/RecordedInput.hpp"
#include "core/SendType.hpp"
#include "platform/host/FrameSink.hpp"
#include "player/PlayerOps.hpp"
#include "ui/FingerScript.hpp"
#include "refdata/EnumCurrencyType.hpp"

namespace cw {

/// One timed action.
struct ScriptStep {
  enum class Action {
    // The player's operations.
    StartBuild,      // facility: start or upgrade it (the facility window's button)
    QueueFacility,   // facility: reserve it behind the build under way, watching the advertisement
    StartCarPart,    // part: start it (the car window's button)
    QueueCarPart,    // part: reserve it behind the part under way, watching the advertisement
    LeaveShowcase,   // the showcase window's button: the finished car drives off
    WatchAd,         // reward: accept the advertisement offer of that reward
    CollectOffline,  // double (default false): collect the offline earnings, doubled by an ad
    Pause,           // paused (default true): the app is paused or resumed
    Focus,           // focused (default false): the app loses or regains focus
    Quit,            // the app quits
    // Debug actions: no player can do these.
    Deliver,         // facility, currency, count: units arrive at the facility
    RewardFacility,  // finish the facility under way (the CompleteBuild reward)
    DeliverCar,      // part, currency, count: units arrive at the car part
    RewardCarPart,   // finish the car part under way (the CompleteAirPart reward)
    Refill,          // facility: the resource point's truck has unloaded
    AddStock,        // facility, count: extra stock granted by a reward
    DebugCode,       // one of the managers' debug codes, named as the action (debug::kDebugCodes)
  };
  /// Game seconds since the run began (>= 0).
  double at = 0.0;
  Action action = Action::Quit;
  int target = 0;  // facility BuildIndex or car-part id
  EnumCurrencyType currency = EnumCurrencyType::None;
  int count = 0;
  bool flag = false;  // Pause: paused; Focus: focused; CollectOffline: double
  std::string reward;  // WatchAd: an ADRewardType name
  SendType debugCode = SendType::TimeUpdate;  // DebugCode: which one
  /// 1-based line in the source, for reports.
  int line = 0;
  /// The finger's actions (Tap, Drag, Wait, WaitUntil, Expect, Screenshot) instead of `action`.
  std::optional<FingerStep> finger;
  /// A recording's own steps (Recording, Frames, Press, Move, Release, Cancel, Back, Screen),
  /// played only by a replay (app/Replay).
  std::optional<RecordedStep> recorded;
};

struct Script {
  std::string source;  // file name or "<text>"
  std::vector<ScriptStep> steps;  // in file order; `at` is each step's earliest time
  /// Read from the file `source` step by step as the player needs them (LoadScript); `steps`
  /// is then empty.
  bool streamed = false;
};

/// Reads a script file one line at a time.
class ScriptReader {
 public:
  enum class Read { Step, End, Bad };
  /// False, with `error` ("<path>: cannot read"), when the file cannot be opened.
  bool Open(const std::string& path, std::string* error);
  /// The next step of the file; Bad sets `error` to "<path>:<line>: <what is wrong>".
  Read Next(ScriptStep& step, std::string* error);

 private:
  std::string path_;
  std::unique_ptr<std::ifstream> in_;
  std::string text_;  // the line being read, its room reused
  int line_ = 0;
};

/// Parses JSON-lines text. On the first bad line returns nothing and sets `error` to
/// "<source>:<line>: <what is wrong>".
std::optional<Script> ParseScript(std::string_view text, std::string_view source, std::string* error);
/// Checks every line of a file (bounded as every outside input) and returns a streamed script;
/// a file that cannot be read is reported as "<path>: cannot read", a bad line as ParseScript does.
std::optional<Script> LoadScript(const std::string& path, std::string* error);

/// Plays one action step (not a finger or recorded one) on the game: the player's operations,
/// the debug actions, and Pause, Focus and Quit through `app` (answered Done). Logs nothing but
/// the debug actions' own lines.
player::Result RunAction(const ScriptStep& step, eng::FrameSink& app);
/// RunAction, then a refused action is logged at information level, a missing target as a
/// warning, both prefixed with `where` ("run.jsonl:4").
void PlayAction(const ScriptStep& step, eng::FrameSink& app, std::string_view where);

/// The refusals of a script's steps, for the log. A script that offers the same step again and
/// again (a build every second until it may start) would log the same refusal each time: a
/// refusal is logged when it is the first of a streak for its step (the same action on the same
/// target, or the same reward): the step's first refusal, or one after it succeeded or was
/// refused for another reason. The repeats are counted, and Summarise() names them.
class RefusalLog {
 public:
  /// Logs "<source>:<line>: <name> refused: <why>" unless it repeats the streak of its step.
  void Refused(const ScriptStep& step, const player::Reason& why, std::string_view source);
  /// Ends the streak of the step, if it has one.
  void Succeeded(const ScriptStep& step);
  /// Logs "<source>: N repeated refusals not logged (StartBuild n, ...): ..." when there were
  /// any, and starts the count again.
  void Summarise(std::string_view source);

 private:
  static constexpr std::size_t kActions = static_cast<std::size_t>(ScriptStep::Action::DebugCode) + 1;
  struct Streak {
    ScriptStep::Action action;
    int target;
    std::string reward;
    player::Reason why;
  };
  Streak* Find(const ScriptStep& step);
  std::vector<Streak> streaks_;
  std::array<std::int64_t, kActions> open_{};     // streaks of each action
  std::array<std::int64_t, kActions> repeats_{};  // refusals not logged, per action
};

/// Applies due steps each frame. Steps whose target does not exist are skipped with a warning
/// ("<source>:<line>: ..."); a refused action (a build that may not start) is logged at
/// information level, as a player's tap on a disabled button would simply do nothing. Every
/// debug action logs "debug action: ..." as it runs.
class GameSession;

class ScriptPlayer {
 public:
  /// Pause, Focus and Quit steps go to `app` (the game session in a run), which must outlive
  /// the player.
  ScriptPlayer(Script script, eng::FrameSink& app) : script_(std::move(script)), app_(&app) {}
  /// Plays along with `session`: due steps are applied at the end of each of its frames.
  void Attach(GameSession& session);
  /// Applies the steps not applied yet in file order while the next one is due (at <= `now`,
  /// game seconds) and the one before has finished (a Wait, WaitUntil or Drag holds back every
  /// later step); none after a Quit step or a failed expectation.
  void Update(double now);
  /// Every step played, or the run failed.
  bool Done();
  /// Why the run failed (a WaitUntil past its timeout, an Expect not met), or empty.
  const std::string& failure() const { return failure_; }
  /// Where Screenshot steps write (the window); unset, they are logged and skipped.
  void SetScreenshotWriter(FingerRunner::ScreenshotWriter writer) { finger_.SetScreenshotWriter(std::move(writer)); }
  /// Number of steps applied so far (the index of the next one).
  std::size_t Next() const { return next_; }
  /// True when the last Quit step has been applied.
  bool QuitRequested() const { return quit_; }

 private:
  void Apply(const ScriptStep& step);
  /// The next step to apply, read from the file when streamed; null after the last.
  const ScriptStep* Peek();
  void Advance();
  Script script_;
  std::unique_ptr<ScriptReader> reader_;
  std::optional<ScriptStep> pending_;
  bool readerDone_ = false;
  eng::FrameSink* app_;
  std::size_t next_ = 0;
  bool quit_ = false;
  /// Once, when the last step has played, the run quit or failed: the log's summary.
  void Finish();
  FingerRunner finger_;
  std::string failure_;
  RefusalLog refusals_;
  bool finished_ = false;
};

/// Action name as written in scripts ("StartBuild"), or "".
std::string_view ScriptActionName(ScriptStep::Action action);
/// True for the debug actions (Deliver, DeliverCar, RewardFacility, RewardCarPart, Refill, AddStock).
bool IsDebugAction(ScriptStep::Action action);

}  // namespace cw
