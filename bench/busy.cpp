// The busy scripted hour's pace, in short: tools/busy_script.py's session (every facility and car
// part offered its start each second, material delivered every quarter second, a car part
// finished every two) played by the carworks executable headless, exactly as
// tools/perf_compare.py plays the hour: the script read and checked, the save store committing
// each frame, the log written to its file and to standard error (here /dev/null).
//
// The fastest of three runs is held against a budget of simulated seconds per CPU second (the
// process's user and system time, so neighbours on a shared machine count for little): a loaded
// CI machine passes, a cost that doubles fails. The store's commits per simulated second have a
// budget too (a key written every frame would commit every frame); the log's bytes are reported.
//   bench_busy                          the suite's check, 240 simulated seconds
//   CW_BUSY_SECONDS=3600 bench_busy     the hour itself
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// On this machine class the suite's 240 s play about 1,000 times faster than real time (start-up
// included, which the hour spreads thinner); a doubled cost falls under the budget.
constexpr double kTimesRealTimeBudget = 500.0;
// About 6 a second today: only frames that changed a key commit.
constexpr double kCommitsPerSecondBudget = 12.0;
constexpr int kRuns = 3;
constexpr double kDefaultSeconds = 240.0;

double SecondsToPlay() {
  const char* s = std::getenv("CW_BUSY_SECONDS");
  return s ? std::max(10.0, std::atof(s)) : kDefaultSeconds;
}

// Runs `args` (found on PATH) with standard output to `out` and standard error to /dev/null.
// Its user and system CPU seconds, or nothing when it could not start or did not exit with 0.
std::optional<double> RunChild(const std::vector<std::string>& args, const fs::path& out) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The log's bytes (every rotated file) and the commits its closing line counts.
struct LogFigures {
  std::uintmax_t bytes = 0;
  long commits = -1;
};

LogFigures ReadLog(const fs::path& data) {
  LogFigures f;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(data, ec))
    if (entry.path().filename().string().rfind("carworks", 0) == 0 && entry.path().extension() == ".log") f.bytes += entry.file_size(ec);
  std::ifstream in(data / "carworks.log");
  const std::string marker = "LocalSave: ";
  for (std::string line; std::getline(in, line);)
    if (const auto at = line.find(marker); at != std::string::npos && line.find(" transactions committed") != std::string::npos)
      f.commits = std::atol(line.c_str() + at + marker.size());
  return f;
}

void BusyScript(benchmark::State& state) {
  const double seconds = SecondsToPlay();
  const fs::path dir = fs::temp_directory_path() / ("cw-bench-busy-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path script = dir / "busy.jsonl";
  double fastest = std::numeric_limits<double>::infinity();
  LogFigures log;
  for (auto _ : state) {
    if (!RunChild({"python3", CW_TOOLS_DIR "/busy_script.py", std::to_string(seconds)}, script)) {
      state.SkipWithError("tools/busy_script.py could not write the script");
      break;
    }
    for (int run = 0; run < kRuns; ++run) {
      const fs::path data = dir / ("data-" + std::to_string(run));
      const std::optional<double> cpu = RunChild({CW_CARWORKS_EXE, "--headless", "--script", script.string(), "--data-dir", data.string(),
                                                  "--clock", "1767254400", "--seed", "1"},
                                                 "/dev/null");
      if (!cpu) {
        state.SkipWithError("the busy script did not play to its end");
        break;
      }
      fastest = std::min(fastest, *cpu);
      log = ReadLog(data);
    }
  }
  fs::remove_all(dir);
  if (!(fastest < std::numeric_limits<double>::infinity())) return;
  const double timesRealTime = seconds / fastest;
  state.counters["times_real_time"] = timesRealTime;
  state.counters["cpu_s"] = fastest;
  state.counters["log_bytes_per_s"] = static_cast<double>(log.bytes) / seconds;
  state.counters["commits_per_s"] = static_cast<double>(log.commits) / seconds;
  if (log.commits < 0) state.SkipWithError("the log does not say how many transactions were committed");
  else if (static_cast<double>(log.commits) / seconds > kCommitsPerSecondBudget) state.SkipWithError("the save store commits more often than its budget");
  else if (timesRealTime < kTimesRealTimeBudget) state.SkipWithError("the busy script plays slower than its budget");
}
BENCHMARK(BusyScript)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
