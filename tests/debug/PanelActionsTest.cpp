// The debug panel's commands on a running game: each one does its job, is logged as a script's
// debug action is, and tells the recording the script action that repeats it; a session replayed
// from those actions ends with the same save.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "MemorySession.hpp"
#include "app/Script.hpp"
#include "cars/CarMgr.hpp"
#include "cars/CarPartData.hpp"
#include "core/LocalSave.hpp"
#include "debug/DebugTools.hpp"
#include "economy/BuildData.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "economy/FacilityPointData.hpp"
#include "game/GameSession.hpp"
#include "platform/input/ActionRecorder.hpp"
#include "platform/log/Log.hpp"
#include "player/PlayerOps.hpp"
#include "rewards/ADRewardInfo.hpp"
#include "rewards/ADRewardMgr.hpp"

namespace cw::panel {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kUpgraded = 1003;  // the facility whose upgrade is under way
constexpr int kBuilt = 1002;     // a facility standing at level 3
constexpr int kGlassPoint = 1001;
constexpr int kFirstPart = 1001;  // the car's first part, started

SessionConfig Config() {
  SessionConfig c = cwtest::MemorySession("panel test");
  c.analytics = AnalyticsSink::Memory;
  c.adsAvailable = false;
  return c;
}

// A site with every facility at level 3, one upgrade and the first car part under way.
void StartBusySite(GameSession& s) {
  ASSERT_TRUE(s.Start());
  for (int index = 1000; index <= 1009; ++index) {
    LocalSave::SetInt("FACILITY_LEVEL_" + std::to_string(index), 3);
    LocalSave::SetInt("FACILITY_STATE_" + std::to_string(index), 3);
  }
  s.RunFrames(kDt, 90);  // the loading window's second, then the main screen
  ASSERT_EQ(player::StartFacility(kUpgraded).outcome, player::Outcome::Done);
  ASSERT_EQ(player::StartCarPart(kFirstPart).outcome, player::Outcome::Done);
}

FacilityData& Facility(int index) { return *FacilityMgr::Instance().GetFacilityDataByID(index); }
FacilityPointData& GlassPoint() { return *FacilityMgr::Instance().GlassFacility(); }
FacilityPointData& MetalPoint() { return *FacilityMgr::Instance().MetalFacility(); }
CarPartData& FirstPart() { return *CarMgr::Instance().GetCarParttDataByID(kFirstPart); }
int Delivered(const IBuildData& build, EnumCurrencyType c) { return build.BuildDataDic().Find(c)->BuildCount(); }
ADRewardState ManagerOffer() { return ADRewardMgr::Instance().GetInfo(ADRewardType::Manager)->state; }
EnumCurrencyType FirstNeed(const IBuildData& build) { return build.BuildCurrencyTypeList().front(); }

struct CommandCase {
  Command command;
  CommandArgs args;
  std::function<void()> before;  // brings the game where the command shows
  std::function<int()> measure;  // read before and after
  std::function<bool(int before, int after)> done;
  friend void PrintTo(const CommandCase& c, std::ostream* os) { *os << CommandName(c.command); }
};

bool Always(int, int) { return true; }

// Hears what the panel notes, as the app's recording does, for as long as it lives.
struct NotedActions final : eng::ActionRecorder {
  NotedActions() { eng::recording::SetRecorder(this); }
  ~NotedActions() override { eng::recording::SetRecorder(nullptr); }
  void RecordAction(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// A noted action as a script line: the recording stamps the time it was noted at.
std::string AtTime(std::string_view action, double at) {
  nlohmann::ordered_json line;
  line["at"] = at;
  const nlohmann::ordered_json fields = nlohmann::ordered_json::parse(action);
  for (const auto& [key, value] : fields.items()) line[key] = value;
  return line.dump();
}

std::vector<CommandCase> Cases() {
  auto args = [](int facility, EnumCurrencyType c, int count) {
    CommandArgs a;
    a.facility = facility;
    a.part = kFirstPart;
    a.currency = c;
    a.count = count;
    return a;
  };
  const auto none = args(0, EnumCurrencyType::Glass, 1);
  return {
      {Command::Deliver, args(kUpgraded, EnumCurrencyType::Glass, 5), {}, [] { return Delivered(Facility(kUpgraded), EnumCurrencyType::Glass); },
       [](int b, int a) { return a == b + 5; }},
      {Command::DeliverCar, args(0, EnumCurrencyType::MetalPiece, 3), {}, [] { return Delivered(FirstPart(), FirstNeed(FirstPart())); },
       [](int b, int a) { return a == b + 3; }},
      {Command::RewardFacility, none, {}, [] { return static_cast<int>(Facility(kUpgraded).State()); },
       [](int b, int a) { return b == static_cast<int>(BuildingState::Building) && a != b; }},
      {Command::RewardCarPart, none, {}, [] { return static_cast<int>(FirstPart().State()); },
       [](int b, int a) { return b == static_cast<int>(BuildingState::Building) && a != b; }},
      {Command::Refill, args(kGlassPoint, EnumCurrencyType::Glass, 1), [] { GlassPoint().SetResCount(0); },
       [] { return GlassPoint().ResCount(); }, [](int b, int a) { return b == 0 && a >= GlassPoint().MaxResCount(); }},
      {Command::AddStock, args(kGlassPoint, EnumCurrencyType::Glass, 7), {}, [] { return GlassPoint().ResCount(); },
       [](int b, int a) { return a == b + 7; }},
      {Command::UnlockAllFacility, none, {}, [] { return Facility(kBuilt).Level(); }, [](int b, int a) { return a == b + 1; }},
      {Command::CheatResetCar, none, [] { CarMgr::Instance().SetCarLevelKey(3); }, [] { return CarMgr::Instance().CarLevelKey(); },
       [](int b, int a) { return b == 3 && a == 1 && LocalSave::GetInt("CAR_LEVEL_KEY", 0) == 1; }},
      // Its only effect is the message that sends a copy of the car to parking: the bus log shows it.
      {Command::CheatCarComplete, none, {}, [] { return 0; }, Always},
      {Command::AddAdsResources, none, {}, [] { return GlassPoint().ResCount() * 100000 + MetalPoint().ResCount(); },
       [](int b, int a) { return a == b + 100 * 100000 + 100; }},
      {Command::CheatRewardAdReady, none, {}, [] { return static_cast<int>(ManagerOffer()); },
       [](int, int a) { return a == static_cast<int>(ADRewardState::Show); }},
      {Command::CheatRewardADHide, none, [] { ADRewardMgr::Instance().GetInfo(ADRewardType::Manager)->Use(); },
       [] { return static_cast<int>(ManagerOffer()); },
       [](int b, int a) { return b == static_cast<int>(ADRewardState::InUse) && a == static_cast<int>(ADRewardState::Ready); }},
      {Command::CheatRewardADShow, none, {}, [] { return static_cast<int>(ManagerOffer()); },
       [](int, int a) { return a == static_cast<int>(ADRewardState::InUse); }},
  };
}

TEST(PanelCommands, EveryCommandHasACase) {
  const std::vector<CommandCase> cases = Cases();
  for (Command c : kCommands)
    EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [c](const CommandCase& k) { return k.command == c; })) << CommandName(c);
}

class EachCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(EachCommand, DoesItsJobIsLoggedAndNotesTheActionThatRepeatsIt) {
  const CommandCase& c = GetParam();
  GameSession session(Config());
  StartBusySite(session);
  std::vector<std::string> sunk;
  DebugTools tools(session, session, [&sunk](std::string_view line) { sunk.emplace_back(line); });
  session.RunFrames(kDt, 30);
  if (c.before) c.before();
  const int before = c.measure();
  const std::uint64_t busBefore = tools.bus().total();

  NotedActions noted;
  eng::log::LogCapture log;
  const player::Result result = tools.actions().Run(c.command, c.args);
  EXPECT_EQ(result.outcome, player::Outcome::Done) << result.why;
  EXPECT_TRUE(c.done(before, c.measure())) << "before " << before << ", after " << c.measure();

  // Logged as the script player's debug actions are.
  const std::vector<std::string> messages = log.Messages();
  EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                          [&](const std::string& m) { return m.rfind("debug action: " + std::string(CommandName(c.command)), 0) == 0; }))
      << ::testing::PrintToString(messages);

  // Exactly one note, without a time (the recording stamps it), which a script reads back as the
  // same debug action; the sink hears the same.
  ASSERT_EQ(noted.lines.size(), 1u);
  EXPECT_EQ(sunk, noted.lines);
  EXPECT_FALSE(nlohmann::json::parse(noted.lines[0]).contains("at")) << noted.lines[0];
  std::string error;
  const auto script = ParseScript(AtTime(noted.lines[0], session.gameSeconds()), "<panel>", &error);
  ASSERT_TRUE(script) << error << ": " << noted.lines[0];
  ASSERT_EQ(script->steps.size(), 1u);
  const ScriptStep& step = script->steps[0];
  EXPECT_TRUE(IsDebugAction(step.action)) << noted.lines[0];
  const std::string_view name = step.action == ScriptStep::Action::DebugCode ? SendTypeName(step.debugCode) : ScriptActionName(step.action);
  EXPECT_EQ(name, CommandName(c.command));

  if (c.command == Command::CheatCarComplete) {
    bool parked = false;
    for (std::size_t i = 0; i < tools.bus().size(); ++i)
      parked = parked || tools.bus().at(i).code == SendType::MoveCarToParking;
    EXPECT_TRUE(parked);
  }
  EXPECT_GT(tools.bus().total(), busBefore);  // the command's messages are in the log
  session.Shutdown();
}

INSTANTIATE_TEST_SUITE_P(Panel, EachCommand, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CommandCase>& i) { return std::string(CommandName(i.param.command)); });

TEST(PanelCommands, ARefusedCommandSaysWhyAndIsStillNoted) {
  GameSession session(Config());
  StartBusySite(session);
  DebugTools tools(session, session, {});
  NotedActions noted;
  CommandArgs args;
  args.facility = 1005;  // not a resource point
  const player::Result r = tools.actions().Run(Command::Refill, args);
  EXPECT_EQ(r.outcome, player::Outcome::NoTarget);
  EXPECT_EQ(tools.actions().lastOutcome(), "Refill: facility 1005 is not a resource point");
  // Replayed, the action meets the same refusal: a recording keeps what the developer pressed.
  EXPECT_EQ(noted.lines.size(), 1u);
  session.Shutdown();
}

// The car reset while workers carry units for its parts: the game plays on, nothing is reported
// broken, and the first part can be started again at level 1.
TEST(PanelCommands, ResettingTheCarMidDeliveryLeavesAGameThatPlaysOn) {
  GameSession session(Config());
  StartBusySite(session);
  DebugTools tools(session, session, {});
  tools.actions().Run(Command::RewardFacility, {});  // the upgrade first: workers then serve the car
  const auto carriesForTheCar = [] {
    for (const WorkerRow& w : WorkerRows())
      if (w.task.rfind("BuildCar", 0) == 0 && w.task.find("holds") != std::string::npos) return true;
    return false;
  };
  for (int i = 0; i < 240 && !carriesForTheCar(); ++i) session.RunFrames(kDt, 15);
  ASSERT_TRUE(carriesForTheCar()) << "no worker carries units for the car";
  CarMgr::Instance().SetCarLevelKey(2);
  eng::log::LogCapture log;
  ASSERT_EQ(tools.actions().Run(Command::CheatResetCar, {}).outcome, player::Outcome::Done);
  session.RunFrames(kDt, 1800);
  EXPECT_EQ(log.Messages(eng::log::Level::Error), std::vector<std::string>{});
  EXPECT_EQ(CarMgr::Instance().CarLevelKey(), 1);
  EXPECT_EQ(player::StartCarPart(kFirstPart).outcome, player::Outcome::Done);
  session.RunFrames(kDt, 600);
  EXPECT_EQ(log.Messages(eng::log::Level::Error), std::vector<std::string>{});
  session.Shutdown();
}

// What the panel did, replayed by the script player from the actions it noted (stamped with the
// time they were noted at, as a recording does), ends with the same save.
TEST(PanelCommands, ASessionReplayedFromThePanelsNotesEndsWithTheSameSave) {
  struct Press {
    int frame;
    Command command;
    CommandArgs args;
  };
  CommandArgs glass;
  glass.facility = kUpgraded;
  glass.currency = EnumCurrencyType::Glass;
  glass.count = 4;
  CommandArgs stock;
  stock.facility = kGlassPoint;
  stock.count = 9;
  const std::vector<Press> presses = {{20, Command::Deliver, glass}, {45, Command::AddStock, stock}, {80, Command::CheatRewardADShow, {}},
                                      {81, Command::RewardCarPart, {}}, {200, Command::UnlockAllFacility, {}}};
  constexpr int kFrames = 400;

  std::string script;
  SaveEntries played;
  {
    GameSession session(Config());
    StartBusySite(session);
    DebugTools tools(session, session, [&](std::string_view line) { script.append(AtTime(line, session.gameSeconds())).append("\n"); });
    int frame = 0;
    for (const Press& p : presses) {
      frame += static_cast<int>(session.RunFrames(kDt, p.frame - frame));
      tools.actions().Run(p.command, p.args);
    }
    session.RunFrames(kDt, kFrames - frame);
    played = LocalSave::Entries();
    session.Shutdown();
  }
  std::string error;
  auto parsed = ParseScript(script, "<panel>", &error);
  ASSERT_TRUE(parsed) << error;
  ASSERT_EQ(parsed->steps.size(), presses.size());
  GameSession session(Config());
  ScriptPlayer player(std::move(*parsed), session);
  player.Attach(session);
  StartBusySite(session);
  session.RunFrames(kDt, kFrames);
  EXPECT_TRUE(player.failure().empty()) << player.failure();
  const SaveEntries replayed = LocalSave::Entries();
  session.Shutdown();
  ASSERT_EQ(replayed.size(), played.size());
  for (std::size_t i = 0; i < played.size(); ++i) {
    EXPECT_EQ(replayed[i].first, played[i].first);
    EXPECT_EQ(replayed[i].second, played[i].second) << played[i].first;
  }
}

}  // namespace
}  // namespace cw::panel
