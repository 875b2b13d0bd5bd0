// carworks: the game, its asset viewer and its save tools.
//   carworks [--headless] [--data-dir DIR] [--assets DIR] [--frames N | --seconds S] [--dt S]
//            [--seed N] [--clock UNIX_SECONDS] [--ads available|unavailable] [--screenshot FILE] [--debug]
//   carworks view PREFAB [--frames N | --seconds S] [--screenshot FILE] [--assets DIR]
//   carworks tables check [--assets DIR]
//   carworks save export [FILE] | save import FILE | save reset   (each takes --data-dir)
#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "app/CliNumbers.hpp"
#include "app/InstallLayout.hpp"
#include "app/NoticeOverlay.hpp"
#include "app/Recorder.hpp"
#include "app/Replay.hpp"
#include "app/Script.hpp"
#include "app/ScriptOutput.hpp"
#include "app/SimCommand.hpp"
#include "app/ViewCommand.hpp"
#include "core/DataFolderLock.hpp"
#include "core/InputFile.hpp"
#include "game/Launch.hpp"
#include "core/LocalSave.hpp"
#include "core/LanguageSetting.hpp"
#include "core/Notices.hpp"
#include "core/SaveStore.hpp"
#include "core/SaveTransfer.hpp"
#include "debug/DebugTools.hpp"
#include "debug/ImGuiOverlay.hpp"
#include "game/GameSession.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/audio/OpenAlDevice.hpp"
#include "platform/host/HeadlessHost.hpp"
#include "platform/log/Log.hpp"
#include "platform/time/Time.hpp"
#include "platform/ui/Strings.hpp"
#include "platform/window/WindowHost.hpp"
#include "refdata/TableChecker.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kBadInput = 2;
// Longest bounded run and latest start clock the command line accepts: beyond them frame counts
// and millisecond stamps would no longer fit 64 bits.
constexpr double kMaxRunSeconds = 1e9;
constexpr double kMaxClockSeconds = 253402300799.0;  // 9999-12-31 23:59:59 UTC

// CLI11's ranges let "nan" through (every comparison with it is false).
const CLI::Validator kFinite(
    [](std::string& text) -> std::string {
      double v = 0.0;
      if (CLI::detail::lexical_cast(text, v) && !std::isfinite(v)) return "Value " + text + " is not a finite number";
      return {};
    },
    "FINITE");

fs::path DefaultDataDir() { return cw::install::DataDirFromEnv(); }

// The shipped assets beside the executable, then (a development build) the source tree's.
#ifdef CW_SOURCE_ASSETS
const fs::path kSourceAssets = CW_SOURCE_ASSETS;
#else
const fs::path kSourceAssets;
#endif

std::atomic<bool> g_stop{false};
extern "C" void OnStopSignal(int) { g_stop = true; }

struct RunOptions {
  bool headless = false;
  std::string dataDir;
  std::string assets;  // --assets, else found when the command starts (cw::install::FindAssets)
  std::optional<std::int64_t> frames;
  std::optional<double> seconds;
  float dt = 1.0f / 60.0f;
  std::optional<std::uint64_t> seed;
  std::optional<double> clock;
  std::string ads = "available";
  std::string multisampling = "auto";
  std::optional<std::string> screenshot;
  std::optional<std::string> script;
  std::optional<std::string> record;  // --record: the session's input is written here
  std::string outputDir;  // the script's screenshots; empty: the data folder
  std::string language;   // --lang: this run's language, not saved
  bool debug = false;     // the debug panel over the window
};

fs::path DataDirOf(const RunOptions& o) { return o.dataDir.empty() ? DefaultDataDir() : fs::path(o.dataDir); }

// What both hosts configure the same way: where the run keeps its files, its assets, chance and
// advertisements. The wall clock is the host's choice.
cw::SessionConfig SessionFor(const RunOptions& o, const char* host) {
  cw::SessionConfig c;
  c.dataDir = DataDirOf(o);
  if (o.dataDir.empty()) {
    // The desktop's places: saves in the data home, the log and analytics in the state home.
    c.dataDir = DefaultDataDir();
    c.stateDir = cw::install::StateDirFromEnv();
    for (const std::string& moved : cw::install::MoveOldStateFiles(c.dataDir, c.stateDir))
      eng::log::Info("carworks: moved " + moved + " to " + c.stateDir.string());
  } else {
    c.dataDir = fs::path(o.dataDir);  // everything of the run in the folder it names
  }
  c.assets = o.assets;
  if (o.seed) c.seed = *o.seed;
  c.adsAvailable = o.ads == "available";
  c.clockStart = o.clock;
  c.language = o.language;
  c.systemLocale = cw::LanguageSetting::DesktopLocale();
  c.hostName = host;
  return c;
}

// A bad script is bad input: it is refused before anything in the data directory is touched.
bool ReadScript(const RunOptions& o, std::optional<cw::Script>& script) {
  if (!o.script) return true;
  std::string error;
  script = cw::LoadScript(*o.script, &error);
  if (!script) std::cerr << "carworks: " << error << "\n";
  return script.has_value();
}

// A failed expectation of the script fails the run.
int ScriptExitCode(const cw::ScriptPlayer* player) {
  if (!player || player->failure().empty()) return 0;
  std::cerr << "carworks: " << player->failure() << "\n";
  return 1;
}

// Starts recording once the session has started; a recording that cannot be written stops the
// run before its first frame, since the player asked for it.
bool BeginRecording(std::optional<cw::SessionRecorder>& recorder) {
  if (!recorder) return true;
  std::string error;
  if (recorder->Begin(&error)) return true;
  std::cerr << "carworks: cannot record: " << error << "\n";
  return false;
}

// A recording replays headless, frame by frame as it was played, into the data folder it began from.
// While frames play, their log lines reach stderr a frame at a time (a script logs thousands a
// second); before and after, line by line, in order with the command's own messages.
class StderrBatches {
 public:
  StderrBatches() { eng::log::SetStderrBatching(true); }
  ~StderrBatches() { eng::log::SetStderrBatching(false); }
  StderrBatches(const StderrBatches&) = delete;
  StderrBatches& operator=(const StderrBatches&) = delete;
};

int RunReplay(const RunOptions& o, const cw::RecordingHeader& header) {
  if (const std::string why = cw::ReplayRefusal(header, o.assets); !why.empty()) {
    std::cerr << "carworks: " << *o.script << " cannot be replayed: " << why << "\n";
    return kBadInput;
  }
  if (o.seed || o.clock || o.frames || o.seconds)
    eng::log::Warning("carworks: a replay plays as recorded; --seed, --clock, --frames and --seconds are ignored");
  cw::SessionConfig config = SessionFor(o, "replay");
  cw::ApplyRecordingSettings(header, config);
  if (const std::string why = cw::PlaceStartSave(header, config.dataDir); !why.empty()) {
    std::cerr << "carworks: " << *o.script << " cannot be replayed: " << why << "\n";
    return 1;
  }
  cw::GameSession session(std::move(config));
  session.Start();
  if (!session.refusal().empty()) {
    std::cerr << "carworks: " << session.refusal() << "\n";
    return 1;
  }
  cw::Replay replay(*o.script, header, session);
  std::string why;
  if (!replay.CheckStart(&why)) {
    session.Shutdown();
    std::cerr << "carworks: " << *o.script << " cannot be replayed: " << why << "\n";
    return kBadInput;
  }
  bool ok = false;
  {
    StderrBatches batches;
    ok = replay.Run();
  }
  session.Quit();  // a recording that stopped before the quit still ends as closing the game does
  session.Shutdown();
  if (!ok) {
    std::cerr << "carworks: " << replay.failure() << "\n";
    return 1;
  }
  return 0;
}

int RunHeadless(const RunOptions& o) {
  std::optional<cw::Script> script;
  if (!ReadScript(o, script)) return kBadInput;
  if (script)
    if (const auto header = cw::ReadRecordingHeader(*o.script)) return RunReplay(o, *header);
  cw::SessionConfig config = SessionFor(o, "headless");
  // The wall clock follows game time, so a headless run is repeatable from its --clock.
  if (!config.clockStart) config.clockStart = eng::WallClock::SystemNowSeconds();
  cw::GameSession session(std::move(config));
  std::optional<cw::SessionRecorder> recorder;
  if (o.record) recorder.emplace(session, *o.record);
  eng::FrameSink& sink = recorder ? static_cast<eng::FrameSink&>(*recorder) : session;
  std::optional<cw::ScriptPlayer> player;
  if (script) {
    player.emplace(std::move(*script), session);
    player->Attach(session);
  }
  // Without design tables there is no game: the first frame finds out, and the run ends there.
  session.AddFrameEndHook([](cw::GameSession& s) {
    if (cw::Launch::HasInstance() && cw::Launch::Instance().cannotPlay) s.Quit();
  });
  session.Start();
  if (!session.refusal().empty()) {
    std::cerr << "carworks: " << session.refusal() << "\n";
    return 1;
  }
  if (!BeginRecording(recorder)) {
    session.Shutdown();
    return 1;
  }
  eng::HeadlessHost host(o.dt, sink);
  std::optional<std::int64_t> limit = o.frames;
  if (!limit && o.seconds) limit = host.FramesFor(*o.seconds);
  std::optional<StderrBatches> batches(std::in_place);
  if (limit) {
    for (std::int64_t i = 0; i < *limit && !session.quitSent(); ++i) sink.Step(o.dt);
  } else if (player) {
    // A script without a bound runs until its last step or its Quit.
    while (!player->Done() && !session.quitSent()) host.RunFrames(1);
  } else {
    // Unbounded: real-time pace until interrupted; the interruption ends like closing the game.
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    auto next = std::chrono::steady_clock::now();
    const auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(o.dt));
    while (!g_stop && !session.quitSent()) {
      host.RunFrames(1);
      next += frame;
      std::this_thread::sleep_until(next);
    }
  }
  batches.reset();
  host.Quit();  // the session delivers it once: a script's Quit has already gone out
  const bool cannotPlay = cw::Launch::HasInstance() && cw::Launch::Instance().cannotPlay;
  const std::string reason = cannotPlay ? cw::Launch::Instance().cannotPlayReason : std::string();
  session.Shutdown();
  if (cannotPlay) {
    std::cerr << "carworks: " << reason << "; the game cannot start\n";
    return 1;
  }
  return ScriptExitCode(player ? &*player : nullptr);
}

// Every action of the debug panel arrives here as the script action that repeats it (a recording
// has been told already). The log shows it so it can be pasted into a script.
void OnPanelAction(std::string_view line) { eng::log::Info("debug panel: script action " + std::string(line)); }

int RunWindow(const RunOptions& o) {
  std::optional<cw::Script> script;
  if (!ReadScript(o, script)) return kBadInput;
  const std::optional<cw::RecordingHeader> recording = script ? cw::ReadRecordingHeader(*o.script) : std::nullopt;
  if (recording) {
    if (const std::string why = cw::ReplayRefusal(*recording, o.assets); !why.empty()) {
      std::cerr << "carworks: " << *o.script << " cannot be replayed: " << why << "\n";
      return kBadInput;
    }
    script.reset();  // replayed frame by frame, not played as a script
  }
  eng::WindowHost host;
  eng::WindowConfig window;
  for (int size : {16, 32, 48, 64, 128, 256}) window.icons.push_back(fs::path(o.assets) / "icons" / ("icon-" + std::to_string(size) + ".png"));
  window.multisampling = o.multisampling == "on"    ? eng::Multisampling::On
                         : o.multisampling == "off" ? eng::Multisampling::Off
                                                    : eng::Multisampling::Auto;
  if (recording) {
    // The recorded screen, so the replay's taps land as the player's did.
    window.width = recording->width;
    window.height = recording->height;
  }
  if (!host.Open(window)) {
    std::cerr << "carworks: " << host.error() << "\n";
    return 1;
  }
  // Notices the store or the start-up post (a broken save moved aside, progress not kept, no
  // design tables) are drawn over everything.
  static cw::NoticeOverlay notices;
  eng::UseSystemAudio();
  // In a window the wall clock is the real one unless a start is given (or the run is recorded);
  // it then follows play.
  cw::SessionConfig config = SessionFor(o, "window");
  if (o.record) cw::PrepareForRecording(config);
  if (recording) {
    cw::ApplyRecordingSettings(*recording, config);
    if (const std::string why = cw::PlaceStartSave(*recording, config.dataDir); !why.empty()) {
      std::cerr << "carworks: " << *o.script << " cannot be replayed: " << why << "\n";
      return 1;
    }
  }
  cw::GameSession session(std::move(config));
  std::optional<cw::SessionRecorder> recorder;
  if (o.record) recorder.emplace(session, *o.record);
  std::optional<cw::ScriptPlayer> player;
  if (script) {
    player.emplace(std::move(*script), session);
    player->Attach(session);
    // Screenshots stay inside the run's output folder, whatever the script asks.
    const fs::path outputs = o.outputDir.empty() ? DataDirOf(o) : fs::path(o.outputDir);
    player->SetScreenshotWriter([&host, outputs](const std::string& file) {
      std::string why;
      const auto path = cw::PrepareScriptOutput(outputs, file, &why);
      if (!path) {
        eng::log::Warning("screenshot " + file + " refused: " + why);
        return false;
      }
      host.CaptureNextFrame(*path);
      return true;
    });
    // The window closes when the script has played out, as a headless run ends.
    session.AddFrameEndHook([&host, &player](cw::GameSession& s) {
      if (player->Done() || s.quitSent()) host.RequestClose();
    });
  }
  session.Start();
  if (!session.refusal().empty()) {
    std::cerr << "carworks: " << session.refusal() << "\n";
    return 1;
  }
  if (!BeginRecording(recorder)) {
    session.Shutdown();
    return 1;
  }
  std::optional<cw::Replay> replay;
  std::optional<cw::ReplayViewSink> viewer;
  if (recording) {
    replay.emplace(*o.script, *recording, session);
    replay->KeepHostScreen();
    std::string why;
    if (!replay->CheckStart(&why)) {
      session.Shutdown();
      std::cerr << "carworks: " << *o.script << " cannot be replayed: " << why << "\n";
      return kBadInput;
    }
    viewer.emplace(session);
  }
  cw::notices::SetBoard(&notices);  // after Start: it shows what opening the store posted
  // The debug tools watch the bus of the world Start made; without --debug none of them exist.
  // Their time controls stand in front of the recorder, which keeps the frames the game was given.
  // A replay shown in the window takes none of the viewer's input.
  eng::FrameSink& game = recorder ? static_cast<eng::FrameSink&>(*recorder) : viewer ? static_cast<eng::FrameSink&>(*viewer) : session;
  std::optional<cw::panel::DebugTools> debugTools;
  std::optional<cw::panel::ImGuiOverlay> debugOverlay;
  if (o.debug) {
    debugTools.emplace(session, game, OnPanelAction);
    debugOverlay.emplace([&debugTools] { debugTools->panel().Build(); });
    host.SetFrameSink(debugTools->frames());
    host.SetOverlay(&*debugOverlay);
  } else {
    host.SetFrameSink(game);
  }
  // Ctrl+C or a log-out ends the game as closing its window does, so the time played is saved
  // as played, not counted as time away at the next start.
  eng::WindowHost::CloseOnStopSignals();
  eng::RunLimits limits;
  limits.frames = o.frames;
  limits.seconds = o.seconds;
  // A script plays the same game as headless: the same fixed step.
  if (script) limits.fixedStep = o.dt;
  if (o.screenshot) limits.screenshot = fs::path(*o.screenshot);
  if (replay) {
    // The recorded frames, with the recorded input between them; the viewer only watches.
    limits = {};
    limits.frameSource = [&replay] { return replay->NextFrame(); };
  }
  std::optional<StderrBatches> batches(std::in_place);
  const int rc = host.Run(limits);
  batches.reset();
  host.SetOverlay(nullptr);  // the panel's context goes before the window's
  session.Shutdown();
  if (replay && rc == 0) {
    if (!replay->failure().empty()) {
      std::cerr << "carworks: " << replay->failure() << "\n";
      return 1;
    }
    if (!replay->Done()) {
      std::cerr << "carworks: the window was closed before the replay of " << *o.script << " ended; its checks did not run\n";
      return 1;
    }
  }
  return rc != 0 ? rc : ScriptExitCode(player ? &*player : nullptr);
}

fs::path DataFolder(const std::string& dataDir) { return dataDir.empty() ? DefaultDataDir() : fs::path(dataDir); }
fs::path StoreFile(const std::string& dataDir) { return DataFolder(dataDir) / cw::LocalSave::kFileName; }

// Every save command holds the data folder while it runs: exclusively when it writes, shared
// when it only reads, so none of them runs beside the game.
bool LockFolder(const std::string& dataDir, cw::DataFolderLock& lock, cw::DataFolderLock::Mode mode) {
  std::string error;
  if (lock.Acquire(DataFolder(dataDir), mode, &error)) return true;
  std::cerr << "carworks: " << error << "\n";
  return false;
}

int SaveExport(const std::string& dataDir, const std::string& file) {
  cw::DataFolderLock lock;
  if (!LockFolder(dataDir, lock, cw::DataFolderLock::Mode::Shared)) return 1;
  const fs::path db = StoreFile(dataDir);
  // An absent store exports as empty without creating anything; one that cannot be read is an
  // error, never an empty export. The store is only read: the file stays byte for byte as it was.
  std::string error;
  cw::SaveEntries entries;
  std::error_code ec;
  if (fs::exists(db, ec) || fs::is_symlink(db, ec)) {
    cw::SaveStore store;
    const auto r = store.Open(db.string(), cw::SaveStore::Journal::Wal, cw::SaveStore::Access::ReadOnly, &error);
    if (r != cw::SaveStore::OpenResult::ReadOnly) {
      std::cerr << "carworks: cannot open the save store " << db << ": " << error << "\n";
      return 1;
    }
    if (!store.ReadAll(&entries, &error)) {
      std::cerr << "carworks: cannot read the save store " << db << ": " << error << "\n";
      return 1;
    }
  }
  std::string text;
  try {
    text = cw::ExportSaveJson(entries);
  } catch (const nlohmann::json::exception& e) {
    // A text that is not UTF-8 has no JSON form; say so rather than abort.
    std::cerr << "carworks: the save store cannot be exported: " << e.what() << "\n";
    return 1;
  }
  if (file.empty() || file == "-") {
    // A full disk or a closed pipe must not pass for a written backup.
    if (!(std::cout << text) || !std::cout.flush()) {
      std::cerr << "carworks: cannot write the export to standard output\n";
      return 1;
    }
    return 0;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!(out << text) || !out.flush()) {
    std::cerr << "carworks: cannot write " << file << "\n";
    return 1;
  }
  return 0;
}

// Opens the store for a command that changes it; false (and the reason printed) otherwise.
bool OpenForChange(const std::string& dataDir) {
  std::string error;
  const auto r = cw::LocalSave::OpenChecked(StoreFile(dataDir), &error);
  if (r == cw::LocalSave::OpenResult::Ok) return true;
  if (r == cw::LocalSave::OpenResult::ReadOnly) error = "it is read-only";
  cw::LocalSave::Close();
  std::cerr << "carworks: cannot open the save store " << StoreFile(dataDir) << ": " << error << "\n";
  return false;
}

int SaveImport(const std::string& dataDir, const std::string& file) {
  std::string error;
  const auto text = cw::ReadInputFile(file, &error);
  if (!text) {
    std::cerr << "carworks: " << error << "\n";
    return 1;
  }
  // Checked before the store is opened, so a bad file does not even create an empty store.
  const auto entries = cw::ParseSaveJson(*text, &error);
  if (!entries) {
    std::cerr << "carworks: " << file << " was not imported (" << error << "); the save store is unchanged\n";
    return 1;
  }
  cw::DataFolderLock lock;
  if (!LockFolder(dataDir, lock, cw::DataFolderLock::Mode::Exclusive) || !OpenForChange(dataDir)) return 1;
  const bool ok = cw::LocalSave::ReplaceAll(*entries, &error);
  cw::LocalSave::Close();
  if (!ok) {
    std::cerr << "carworks: " << file << " was not imported (" << error << "); the save store is unchanged\n";
    return 1;
  }
  return 0;
}

int SaveReset(const std::string& dataDir) {
  std::string error;
  cw::DataFolderLock lock;
  if (!LockFolder(dataDir, lock, cw::DataFolderLock::Mode::Exclusive) || !OpenForChange(dataDir)) return 1;
  const bool ok = cw::LocalSave::DeleteAll(&error);
  cw::LocalSave::Close();
  if (!ok) {
    std::cerr << "carworks: cannot reset the save store " << StoreFile(dataDir) << ": " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Carworks: an idle car factory"};
  app.set_version_flag("--version", "carworks 0.1.0");
  RunOptions o;
  app.add_flag("--headless", o.headless, "Run without a window (no display needed)");
  app.add_option("--data-dir", o.dataDir, "Saves, logs and analytics (default $XDG_DATA_HOME/carworks or ~/.local/share/carworks)");
  app.add_option("--assets", o.assets, "Asset folder (default: the shipped assets)")->check(CLI::ExistingDirectory);
  auto* frames = app.add_option("--frames", o.frames, "Run this many frames, then quit")->check(cw::WholeNumber<std::int64_t>(0));
  auto* seconds = app.add_option("--seconds", o.seconds, "Run this many seconds of game time, then quit")
                      ->check(kFinite)
                      ->check(CLI::Range(0.0, kMaxRunSeconds));
  frames->excludes(seconds);
  app.add_option("--dt", o.dt, "Fixed frame time in seconds (default 1/60)")->check(kFinite)->check(CLI::Range(1e-4f, 0.25f));
  app.add_option("--seed", o.seed, "Seed of the random generator")->check(cw::WholeNumber<std::uint64_t>());
  app.add_option("--clock", o.clock, "Wall clock at start, seconds since 1970 (headless; default: now)")
      ->check(kFinite)
      ->check(CLI::Range(0.0, kMaxClockSeconds));
  app.add_option("--ads", o.ads, "Advertisements of the stand-in bundle")->check(CLI::IsMember({"available", "unavailable"}));
  app.add_option("--script", o.script, "Play the scripted actions of FILE, headless or in the window (docs/script-input.md)")
      ->check(CLI::ExistingFile);
  auto* record = app.add_option("--record", o.record,
                                "Write everything the game receives to FILE, a script that replays this session (docs/script-input.md)");
  app.add_option("--output-dir", o.outputDir, "Folder the script's screenshots are written in (default: the data directory)");
  app.add_option("--msaa", o.multisampling, "Multisampling of the window: auto (off on software renderers), on or off")
      ->check(CLI::IsMember({"auto", "on", "off"}));
  app.add_option("--lang", o.language, "Language of this run's texts, e.g. en or zh-Hans (default: the one chosen in the settings, else the system's)");
  auto* debug = app.add_flag("--debug", o.debug,
                             "Show the debug panel over the game: debug commands, time controls, save keys, bus messages, "
                             "workers, frame times (window only; F1 shows or hides it)");
  // What a script plays is not the player's input: a recording holds only what the host handed over.
  record->excludes("--script");
  auto* shot = app.add_option("--screenshot", o.screenshot, "Write the last frame as PNG (window only; needs --frames or --seconds)");

  auto* view = app.add_subcommand("view", "Show one node template alone in a window");
  std::string viewPrefab;
  ViewOptions viewOptions;
  view->add_option("PREFAB", viewPrefab, "Asset name, e.g. Prefab/Fixture/Site or ui/Fixture/Interface")->required();
  auto* viewFrames = view->add_option("--frames", viewOptions.frames, "Close after this many frames")->check(cw::WholeNumber<std::int64_t>(0));
  auto* viewSeconds = view->add_option("--seconds", viewOptions.seconds, "Close after this many seconds")
                          ->check(kFinite)
                          ->check(CLI::Range(0.0, kMaxRunSeconds));
  viewFrames->excludes(viewSeconds);
  view->add_option("--screenshot", viewOptions.screenshot, "Write the last frame as PNG");
  view->add_option("--assets", o.assets, "Asset folder (default: the shipped assets)")->check(CLI::ExistingDirectory);

  SimCommandOptions simOptions;
  auto* sim = AddSimCommand(app, simOptions);

  auto* tables = app.add_subcommand("tables", "Design-table tools");
  tables->require_subcommand(1);
  auto* check = tables->add_subcommand("check", "Load the design tables and report every problem (exit 1 when any)");
  check->add_option("--assets", o.assets, "Asset folder (default: the shipped assets)")->check(CLI::ExistingDirectory);

  auto* save = app.add_subcommand("save", "Export, import or reset the save store");
  save->require_subcommand(1);
  std::string saveDir, exportFile, importFile;
  auto* exp = save->add_subcommand("export", "Write the store as JSON to FILE (default: standard output)");
  exp->add_option("FILE", exportFile, "Output file");
  exp->add_option("--data-dir", saveDir, "Data directory");
  auto* imp = save->add_subcommand("import", "Replace the whole store with the JSON in FILE");
  imp->add_option("FILE", importFile, "Input file")->required();
  imp->add_option("--data-dir", saveDir, "Data directory");
  auto* reset = save->add_subcommand("reset", "Remove every key of the store");
  reset->add_option("--data-dir", saveDir, "Data directory");
  save->add_option("--data-dir", saveDir, "Data directory");

  std::string logLevel;
  app.add_option("--log-level", logLevel, "Least severe log entry written: info, warning, error or off (default: $SPDLOG_LEVEL, else info)")
      ->check([](const std::string& v) { return eng::log::ParseThreshold(v) ? std::string() : "unknown log level " + v; });

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "carworks: " << e.what() << "\nRun 'carworks --help' for the options.\n";
    return kBadInput;
  }

  if (logLevel.empty()) {
    if (const char* env = std::getenv("SPDLOG_LEVEL"); env && *env) logLevel = env;
  }
  if (!logLevel.empty()) {
    if (const auto t = eng::log::ParseThreshold(logLevel)) eng::log::SetThreshold(*t);
    else std::cerr << "carworks: SPDLOG_LEVEL=" << logLevel << " is not a level (info, warning, error, off); logging at info\n";
  }
  // Every command but the save tools plays or reads the shipped assets.
  const bool simHasAssets = *sim && !simOptions.run.assets.empty();
  if (!*save && !simHasAssets && o.assets.empty()) {
    const auto search = cw::install::FindAssets(cw::install::ExecutableDir(), kSourceAssets);
    if (!search.found) {
      std::cerr << "carworks: " << cw::install::NoAssetsMessage(search) << "\n";
      return 1;
    }
    o.assets = search.found->string();
  }
  if (simOptions.run.assets.empty()) simOptions.run.assets = o.assets;
  if (!o.language.empty()) {
    // A language the game does not ship is bad input, said before anything starts.
    eng::AssetRoot::SetRoot(o.assets);
    eng::Strings::Load();
    if (!eng::Strings::IsAvailable(o.language) && eng::Strings::FromLocale(o.language).empty()) {
      std::string shipped;
      for (const std::string& l : eng::Strings::Available()) shipped += (shipped.empty() ? "" : ", ") + l;
      std::cerr << "carworks: --lang " << o.language << ": no texts in that language (shipped: " << shipped << ")\n";
      return kBadInput;
    }
  }

  if (*save) {
    if (saveDir.empty()) saveDir = o.dataDir;
    if (*exp) return SaveExport(saveDir, exportFile);
    if (*imp) return SaveImport(saveDir, importFile);
    return SaveReset(saveDir);
  }
  if (*sim) return RunSimCommand(simOptions, argv[0]);
  if (*check) {
    // The report is the output; the loader's own log lines would only repeat it.
    eng::log::SetStderrEnabled(false);
    return cw::RunTablesCheck(o.assets, std::cout);
  }
  if (*view) {
    eng::AssetRoot::SetRoot(o.assets);
    return RunViewCommand(viewPrefab, viewOptions);
  }
  if (o.headless) {
    if (*shot) {
      std::cerr << "carworks: --screenshot needs the window (a headless run draws nothing)\n";
      return kBadInput;
    }
    if (*debug) {
      std::cerr << "carworks: --debug needs the window (the panel is drawn over it)\n";
      return kBadInput;
    }
    return RunHeadless(o);
  }
  if (o.screenshot && !o.frames && !o.seconds) {
    std::cerr << "carworks: --screenshot needs --frames or --seconds\n";
    return kBadInput;
  }
  return RunWindow(o);
}
