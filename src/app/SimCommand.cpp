/*
 * Runs simulated games without a window, one in this process or several as child processes, and
 * turns their results into printed figures and report files. RunSimCommand sets up signals and
 * folders, then picks RunOne or RunMany. RunMany starts this same program once per seed with
 * --child; each child goes through RunOne and leaves its files in runs/seed-N, which the parent
 * reads back once all have ended. Parent and children talk only through those files, exit codes
 * and signals. The stop flag g_stop is shared by the signal handler, the simulation and the
 * parent's loop.
 */
#include "app/SimCommand.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string_view>
#include <vector>

#include "app/CliNumbers.hpp"
#include "app/InstallLayout.hpp"
#include "sim/SimPlayer.hpp"
#include "sim/Spread.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kBadInput = 2;
// The shell's convention for a program ended by SIGINT, 128 + 2; it is returned after SIGTERM as
// well.
constexpr int kInterrupted = 130;

// SIGINT and SIGTERM end a run cleanly: the frame loop stops and the temporary folders go.
std::atomic<bool> g_stop{false};
// Only sets the flag: printing and deleting folders are not allowed in a signal handler, so the
// code that polls g_stop does them.
extern "C" void OnSimStop(int) { g_stop = true; }

void CatchStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnSimStop;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a parent waiting for its runs wakes up
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

// Temporary folders of runs that were killed (SIGKILL leaves no chance to clean): named
// "carworks-sim-<pid>-..." or "carworks-sim-runs-<pid>-...", removed once that process is gone.
void RemoveStaleTemporaryFolders() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), ec)) {
    const std::string name = entry.path().filename().string();
    std::string_view rest = name;
    // The longer prefix goes first because "carworks-sim-" matches these names too and would leave
    // "runs-4242-...", which does not begin with a number. 18 and 13 are the prefix lengths.
    if (rest.starts_with("carworks-sim-runs-")) rest.remove_prefix(18);
    else if (rest.starts_with("carworks-sim-")) rest.remove_prefix(13);
    else continue;
    pid_t pid = 0;
    const auto [end, err] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    // If the digits run to the end of the name, end points at the terminating null of name, which
    // is not '-'. A pid of 0 or below must not reach kill, where it would mean a group of
    // processes instead of one.
    if (err != std::errc() || end == rest.data() || *end != '-' || pid <= 0) continue;
    std::error_code ignored;
    if (!fs::is_directory(entry.symlink_status(ignored)) || fs::symlink_status(entry.path(), ignored).type() == fs::file_type::symlink) continue;
    struct stat st {};
    if (::stat(entry.path().c_str(), &st) != 0 || st.st_uid != ::getuid()) continue;  // only our own
    // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH says it does
    // not; another error, such as EPERM, comes from a live process. A pid taken over by a new
    // process keeps the folder until a later run.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // still running
    fs::remove_all(entry.path(), ignored);
  }
}
// A week is the longest horizon a designer asks for; beyond it frame counts stop being useful.
constexpr double kMaxHours = 24.0 * 7.0;
constexpr int kMaxRuns = 1000;

// Flushes before answering, because buffered text may fail only when it is really written, for
// instance on a full disk.
bool WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  return static_cast<bool>(out << text) && static_cast<bool>(out.flush());
}

// A file that cannot be opened gives an empty text. RunMany relies on this: an empty text does not
// parse, so the run is reported as having left no summary.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

// Rounds to the nearest second and prints h:mm:ss: 3725.4 becomes 3725 and then "1:02:05". A
// negative time stands for "not reached" and prints as "-".
std::string Clock(double seconds) {
  if (seconds < 0) return "-";
  char buf[32];
  const auto s = static_cast<long long>(seconds + 0.5);
  std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  return buf;
}

// Gives -1 for a milestone the run did not reach, which Clock then shows as "-".
double Milestone(const nlohmann::ordered_json& summary, const char* name) {
  const auto& m = summary["milestones"];
  return m.contains(name) ? m[name].get<double>() : -1.0;
}

// The three figures the balance targets are about, on standard output.
void PrintHeadline(const nlohmann::ordered_json& s) {
  std::cout << "player " << s["player"].get<std::string>() << ", seed " << s["seed"].get<std::uint64_t>() << ", "
            << s["hours"].get<double>() << " h\n"
            << "  first build        " << Clock(Milestone(s, "first_build")) << "\n"
            << "  longest gap (1 h)  " << Clock(s["first_hour"]["longest_gap"].get<double>()) << "\n"
            << "  first car          " << Clock(Milestone(s, "car_1")) << "\n";
}

// Names are padded to 28 columns, so "first_build" (11 letters) gets 17 spaces; a name of 28
// letters or more still gets one.
void PrintSpread(const nlohmann::ordered_json& spread, int runs) {
  std::cout << "spread over " << runs << " runs (runs reaching it: median [p10, p90])\n";
  for (const auto& [name, v] : spread.items())
    std::cout << "  " << name << std::string(name.size() < 28 ? 28 - name.size() : 1, ' ') << v["runs"].get<int>() << ": "
              << Clock(v["median"].get<double>()) << " [" << Clock(v["p10"].get<double>()) << ", " << Clock(v["p90"].get<double>())
              << "]\n";
}

fs::path ToolsDir() { return cw::install::FindTools(cw::install::ExecutableDir(), CW_TOOLS_DIR); }

// The plots and report.html come from the plotting script; without it the data files still stand.
// `compare` (may be empty): a second report folder drawn over this one.
void RenderReport(const fs::path& dir, const std::string& compare) {
  const fs::path script = ToolsDir() / "sim_report.py";
  // Debian's interpreter is the one setup.sh gives matplotlib to; another python3 may lack it.
  const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  // Inside single quotes the shell takes spaces, $ and the like literally; the quote itself is the
  // one character that would end them, hence the test before the command is run.
  std::string cmd = python + " '" + script.string() + "' '" + dir.string() + "'";
  if (!compare.empty()) cmd += " --compare '" + compare + "'";
  // The folders come from the command line: refuse quotes rather than let them reshape the command.
  if (dir.string().find('\'') != std::string::npos || compare.find('\'') != std::string::npos) {
    std::cerr << "carworks sim: a report folder name contains a quote; plots not drawn\n";
    return;
  }
  if (std::system(cmd.c_str()) != 0)
    std::cerr << "carworks sim: the plots could not be drawn (python3-matplotlib, tools/setup.sh); summary.json and timeline.csv are written\n";
}

// Plays one game in this process. The order matters: the files are written before the violation is
// looked at, so a run that breaks a rule still leaves its summary for the user or the parent.
// Returns 0, 1 for an error, a failed write or a violation, or 130 for an error that comes with
// the stop flag set.
int RunOne(const SimCommandOptions& o) {
  cw::SimOptions run = o.run;
  run.stop = &g_stop;
  auto result = cw::RunSimulation(run);
  if (!result.error.empty()) {
    std::cerr << "carworks sim: " << result.error << "\n";
    return g_stop ? kInterrupted : 1;
  }
  if (!o.report.empty()) {
    const fs::path dir(o.report);
    const bool ok = WriteFile(dir / "summary.json", result.summary.dump(2) + "\n") && WriteFile(dir / "timeline.csv", result.timeline) &&
                    WriteFile(dir / "perf.json", result.perf.dump(2) + "\n");
    if (!ok) {
      std::cerr << "carworks sim: cannot write the report in " << dir << "\n";
      return 1;
    }
  }
  // A child stays quiet on standard output, where the parent prints the spread of the whole group.
  if (!o.child) PrintHeadline(result.summary);
  // Machine figures go to a terminal only (they are in perf.json too); piped output stays quiet.
  if (!o.child && isatty(STDERR_FILENO)) {
    std::cerr << "speed " << result.perf["sim_seconds_per_wall_second"].get<double>() << " simulated s per s, "
              << result.perf["microseconds_per_frame"].get<double>() << " us per frame, start-up "
              << result.perf["startup_to_first_frame_ms"].get<double>() << " ms, peak resident "
              << result.perf["peak_resident_bytes"].get<std::int64_t>() / (1024 * 1024) << " MiB\n";
  }
  if (result.violation) {
    const auto& v = result.summary["violation"];
    std::cerr << "carworks sim: check failed at frame " << v["frame"].get<std::int64_t>() << " (t = " << v["t"].get<double>()
              << " s, player " << o.run.player << ", seed " << o.run.seed << "): " << v["rule"].get<std::string>() << ": "
              << v["state"].get<std::string>() << "\n";
    return 1;
  }
  // Children skip the plots; RunMany draws them once for the group.
  if (!o.report.empty() && !o.child) RenderReport(o.report, o.compare);
  return 0;
}

// One run in progress. Runs end in any order, so the pid that wait returns is looked up here to
// find the seed its exit code is filed under.
struct Child {
  pid_t pid;
  std::uint64_t seed;
  fs::path dir;
};

// Starts one child and returns its pid, or -1 when it cannot be started. --runs is left out on
// purpose: the child keeps the default of 1 and goes to RunOne instead of starting children of its
// own. A new option that changes the simulation has to be passed on here too, or it would not
// reach runs in a group.
pid_t Spawn(const char* exe, const SimCommandOptions& o, std::uint64_t seed, const fs::path& dir) {
  std::vector<std::string> args = {exe, "sim", "--child", "--hours", std::to_string(o.run.hours), "--player", o.run.player,
                                   "--seed", std::to_string(seed), "--report", dir.string()};
  if (o.run.check) args.emplace_back("--check");
  if (!o.run.assets.empty()) args.insert(args.end(), {"--assets", o.run.assets});
  if (!o.run.dataDir.empty()) args.insert(args.end(), {"--data-dir", o.run.dataDir});
  // The pointers lead into the strings of args, so args must be complete by now; adding to it
  // later could move the strings and leave the pointers dangling.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, exe, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Works in three steps: runs the children, at most o.jobs at a time; reads their summaries back in
// seed order; writes and prints the combined result. Without --report it all happens in a
// temporary folder that is removed at the end. Returns 1 if even one run failed.
int RunMany(const SimCommandOptions& o, const char* exe) {
  fs::path root = o.report;
  bool temporary = false;
  if (root.empty()) {
    // The pid in the name lets RemoveStaleTemporaryFolders tell later whether the owner is gone.
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / ("carworks-sim-runs-" + std::to_string(getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
      std::cerr << "carworks sim: cannot create a temporary directory\n";
      return 1;
    }
    root = pattern;
    temporary = true;
  }
  std::vector<Child> running;
  std::map<std::uint64_t, int> status;
  int next = 0, failed = 0, done = 0;
  const bool tty = isatty(STDERR_FILENO);
  // Waits until one child ends and books its result. When a signal interrupts the wait it changes
  // nothing, and the loop below sees g_stop on its next round.
  auto reap = [&] {
    int st = 0;
    const pid_t pid = wait(&st);
    if (pid <= 0) return;  // interrupted by a stop signal, or nothing left
    auto it = std::find_if(running.begin(), running.end(), [&](const Child& c) { return c.pid == pid; });
    if (it == running.end()) return;
    // A child ended by a signal gets the shell's code, 128 plus the signal number: SIGKILL (9)
    // gives 137. It therefore counts as failed like a nonzero exit.
    const int code = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
    status[it->seed] = code;
    failed += code != 0 ? 1 : 0;
    ++done;
    running.erase(it);
    if (tty) std::fprintf(stderr, "\rruns %d/%d done, %d failed ", done, o.runs, failed);
  };
  // Each round checks for a stop, fills the free places and waits for one child. With 5 runs and 2
  // jobs, two start at once and each one that ends makes room for the next seed.
  while (next < o.runs || !running.empty()) {
    if (g_stop) {
      // Each run removes its own folder when told to stop; then this one goes.
      for (const Child& c : running) kill(c.pid, SIGTERM);
      // All children have had their signal by now, so they wind down side by side. The waits come
      // before the removal because a child may still be using its folder under root.
      for (const Child& c : running) waitpid(c.pid, nullptr, 0);
      std::error_code ec;
      if (temporary) fs::remove_all(root, ec);
      std::cerr << "carworks sim: interrupted\n";
      return kInterrupted;
    }
    // Needs o.jobs of at least 1, which the range on --jobs ensures; with 0 nothing would start
    // and the outer loop would never end.
    while (next < o.runs && static_cast<int>(running.size()) < o.jobs) {
      const std::uint64_t seed = o.run.seed + static_cast<std::uint64_t>(next);
      const fs::path dir = root / "runs" / ("seed-" + std::to_string(seed));
      fs::create_directories(dir);
      const pid_t pid = Spawn(exe, o, seed, dir);
      // Advances before the result is checked, so a seed that cannot be started is counted as
      // failed once and not tried again.
      ++next;
      if (pid < 0) {
        std::cerr << "carworks sim: cannot start the run for seed " << seed << "\n";
        status[seed] = 1;
        ++failed;
        ++done;
        continue;
      }
      running.push_back({pid, seed, dir});
    }
    if (!running.empty()) reap();
  }
  // Blanks the progress line: 40 spaces cover its longest text, 33 characters at 1000 runs.
  if (tty) std::fprintf(stderr, "\r%40s\r", "");

  // Runs in seed order, so the combined summary repeats byte for byte.
  std::vector<nlohmann::ordered_json> summaries;
  nlohmann::ordered_json runs = nlohmann::ordered_json::array();
  for (int i = 0; i < o.runs; ++i) {
    const std::uint64_t seed = o.run.seed + static_cast<std::uint64_t>(i);
    const fs::path file = root / "runs" / ("seed-" + std::to_string(seed)) / "summary.json";
    // The false turns parse exceptions off: empty or cut-off text gives a discarded value instead,
    // and that run is left out of the spread and of per_run.
    auto s = nlohmann::ordered_json::parse(ReadFile(file), nullptr, false);
    if (s.is_discarded()) {
      std::cerr << "carworks sim: the run for seed " << seed << " left no summary (exit " << status[seed] << ")\n";
      continue;
    }
    // A run that broke a rule wrote its summary first, so it is named here and still counts in the
    // spread.
    if (s.contains("violation"))
      std::cerr << "carworks sim: seed " << seed << ": check failed at frame " << s["violation"]["frame"].get<std::int64_t>() << ": "
                << s["violation"]["rule"].get<std::string>() << ": " << s["violation"]["state"].get<std::string>() << "\n";
    summaries.push_back(s);
    runs.push_back(s);
  }
  nlohmann::ordered_json combined = {{"player", o.run.player}, {"seed", o.run.seed}, {"hours", o.run.hours},
                                     {"runs", o.runs},          {"checked", o.run.check}, {"failed", failed},
                                     {"spread", cw::SpreadOf(summaries)}, {"per_run", runs}};
  PrintSpread(combined["spread"], o.runs);
  if (!temporary) {
    // The first run's timeline stands for the group in the plots; the spread covers all of them.
    WriteFile(root / "summary.json", combined.dump(2) + "\n");
    WriteFile(root / "timeline.csv", ReadFile(root / "runs" / ("seed-" + std::to_string(o.run.seed)) / "timeline.csv"));
    RenderReport(root, o.compare);
  } else {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  if (failed) std::cerr << "carworks sim: " << failed << " of " << o.runs << " runs failed\n";
  return failed ? 1 : 0;
}

}  // namespace

// Binds the options straight to the fields of o, which are filled during parsing, so o must
// outlive the parse. Limits are checked there too, and the code that runs the command relies on
// them.
CLI::App* AddSimCommand(CLI::App& app, SimCommandOptions& o) {
  auto* sim = app.add_subcommand("sim", "Play the game headless at full speed with a simulated player (docs/sim.md)");
  // CLI11's ranges let "nan" through (every comparison with it is false).
  const CLI::Validator finite(
      [](std::string& text) -> std::string {
        double v = 0.0;
        // Text that is no number passes here and is left to the later checks and the conversion to
        // refuse.
        if (CLI::detail::lexical_cast(text, v) && !std::isfinite(v)) return "Value " + text + " is not a finite number";
        return {};
      },
      "FINITE");
  // The lower bound, 1/3600 of an hour, is one second.
  sim->add_option("--hours", o.run.hours, "Simulated hours (default 1)")->check(finite)->check(CLI::Range(1.0 / 3600.0, kMaxHours));
  std::string names;
  // The help text and the check below both take their names from SimPlayerNames, so a new player
  // shows up in both.
  for (auto n : cw::SimPlayerNames()) names += (names.empty() ? "" : ", ") + std::string(n);
  std::vector<std::string> members(cw::SimPlayerNames().begin(), cw::SimPlayerNames().end());
  sim->add_option("--player", o.run.player, "Simulated player: " + names + " (default eager)")->check(CLI::IsMember(members));
  sim->add_option("--seed", o.run.seed, "Seed of the game and the player (default 1); runs use seed, seed+1, ...")
      ->check(cw::WholeNumber<std::uint64_t>());
  sim->add_option("--runs", o.runs, "Runs with consecutive seeds (default 1)")->check(CLI::Range(1, kMaxRuns));
  sim->add_option("--jobs", o.jobs, "Processes running at once (default 1)")->check(CLI::Range(1, 64));
  sim->add_option("--report", o.report, "Write summary.json, timeline.csv, perf.json, the plots and report.html here");
  sim->add_option("--compare", o.compare,
                  "With --report: draw this earlier report folder's figures over the run's (another player or asset folder)")
      ->check(CLI::ExistingDirectory);
  sim->add_flag("--check", o.run.check, "Check the game's rules after every frame; stop at the first violation (exit 1)");
  sim->add_option("--assets", o.run.assets, "Asset folder (default: the shipped assets)")->check(CLI::ExistingDirectory);
  sim->add_option("--data-dir", o.run.dataDir, "Continue the save in DIR (played on a copy; DIR is not changed)")
      ->check(CLI::ExistingDirectory);
  // An empty group keeps the flag out of the help; it is for Spawn.
  sim->add_flag("--child", o.child, "")->group("");
  return sim;
}

// Catches the signals before it makes folders, so that a stop from then on can still be followed
// by cleaning up. Children skip the stale folders because the parent has just dealt with them.
int RunSimCommand(const SimCommandOptions& options, const char* argv0) {
  SimCommandOptions o = options;
  CatchStopSignals();
  if (!o.child) RemoveStaleTemporaryFolders();
  if (!o.report.empty()) {
    std::error_code ec;
    fs::create_directories(o.report, ec);
    if (ec || !fs::is_directory(o.report)) {
      std::cerr << "carworks sim: cannot create the report directory " << o.report << "\n";
      return kBadInput;
    }
  }
  if (o.runs > 1) {
    // The children are this same program.
    std::error_code ec;
    // The link names the running program even when argv0 is a bare word found through PATH, which
    // posix_spawn would not search; argv0 is the fallback when the link cannot be read.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return RunMany(o, ec ? argv0 : self.c_str());
  }
  o.run.workDir = o.report;
  o.run.progress = !o.child;
  return RunOne(o);
}
