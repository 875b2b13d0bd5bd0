#include "game/LaunchOrder.hpp"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cars/CarMgr.hpp"
#include "core/LocalAssetMgr.hpp"
#include "core/ObjectPool.hpp"
#include "economy/CurrencyMgr.hpp"
#include "economy/FacilityMgr.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/time/Time.hpp"
#include "refdata/RefCarPart.hpp"
#include "refdata/RefDataMgr.hpp"
#include "refdata/RefFacilityData.hpp"
#include "refdata/TableChecker.hpp"
#include "rewards/ADRewardMgr.hpp"
#include "rewards/OfflineMgr.hpp"
#include "sound/SoundCues.hpp"
#include "core/TextSettings.hpp"
#include "views/car/BattleMgr.hpp"
#include "views/car/CameraMgr.hpp"
#include "views/car/CarViewMgr.hpp"
#include "views/car/ParkViewMgr.hpp"
#include "views/facility/FacilityViewMgr.hpp"
#include "workers/RewardCharacters.hpp"
#include "workers/WorkerMgr.hpp"

namespace cw {

namespace {
// Lines of the table check's report a notice shows; the rest are counted.
constexpr int kReportLinesShown = 4;

// The first `n` lines of `text`, joined by "; ", and how many more there were.
std::string FirstLines(std::string_view text, int n) {
  std::string out;
  int shown = 0, more = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty() || line.starts_with("tables check:")) continue;
    if (shown < n) {
      out.append(shown ? "; " : "").append(line);
      ++shown;
    } else {
      ++more;
    }
  }
  if (more) out += "; and " + std::to_string(more) + " more (carworks tables check)";
  return out;
}

// The game's windows, scene object and interface part templates (the fixtures left out), with
// the showcase window first: the first frames read them one a frame, so none is parsed in the
// frame that first needs it (the showcase window was a 2 ms frame at the first finished car, the
// reward characters' first walk-in another, the facility window's first open a third). Those
// already read (the loading and main screens) are skipped by the reader.
std::vector<std::string> TemplatesToPrefetch() {
  std::vector<std::string> paths;
  std::error_code ec;
  for (const char* top : {"Prefab", "ui/Prefab"}) {
    const std::filesystem::path root = eng::AssetRoot::Root() / top;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != std::filesystem::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->is_directory() && it->path().filename() == "Fixture") {
        it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file() || it->path().extension() != ".json") continue;
      paths.push_back(std::filesystem::path(it->path()).replace_extension().lexically_relative(eng::AssetRoot::Root()).generic_string());
    }
  }
  for (auto it = std::filesystem::directory_iterator(eng::AssetRoot::Root() / "ui", ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    const std::filesystem::path& file = it->path();
    if (it->is_regular_file() && file.extension() == ".json" && file.filename().string().starts_with("Win_"))
      paths.push_back("ui/" + file.stem().string());
  }
  std::sort(paths.begin(), paths.end());
  std::erase(paths, "ui/Win_GameOverWindow");
  paths.insert(paths.begin(), "ui/Win_GameOverWindow");
  return paths;
}

// The site's navigation tiles are built over the first frames (4 a frame, 60 tiles): reading ahead
// waits until they are done, so the two never share a frame.
constexpr int kPrefetchAfterFrames = 16;

// Whether this frame's read-ahead still has templates to read (its step runs just before the
// pool's): the parked cars' copies, a template parse and then a copy a frame, wait for it and for
// the navigation tiles, so start-up's first frame makes none and no later one does two jobs.
bool readingAhead = false;

// Every step's work, in the plan's order (designated initialisers must follow it). A line
// dropped here leaves its step without work: Launch then refuses to start, naming it.
constexpr LaunchPlan kPlan{
    .loadTables = [] { RefDataMgr::Instance().InitBasic(); },
    .tablesProblem = []() -> std::string {
      std::string missing;
      if (RefFacilityData::cacheMap.empty()) missing = "facilitydata";
      if (RefCarPart::cacheMap.empty()) missing += std::string(missing.empty() ? "" : ", ") + "carpart";
      if (!missing.empty()) return "design table " + missing + " missing or without a row";
      // Tables the check rejects would be played on wrong numbers and rewrite the save with them
      // (a negative cost turns a delivered count negative): they are refused the same way.
      std::ostringstream report;
      if (RunTablesCheck(eng::AssetRoot::Root(), report) == 0) return {};
      return "design tables rejected by the table check: " + FirstLines(report.str(), kReportLinesShown);
    },
    .initObjectPool = [] { ObjectPool::Instance().Init(); },
    .initBattle = [] { BattleMgr::Instance().Init(); },
    .initCurrency = [] { CurrencyMgr::Instance().Init(); },
    .initFacilities = [] { FacilityMgr::Instance().Init(); },
    .initCars = [] { CarMgr::Instance().Init(); },
    .initAdRewards = [] { ADRewardMgr::Instance().Init(); },
    // The characters come with the timers' first offers.
    .initRewardCharacters = [] { RewardCharacters::Instance().Init(); },
    .initCamera = [] { CameraMgr::Instance().Init(); },
    .initCarViews = [] { CarViewMgr::Instance().Init(); },
    .initFacilityViewData = [] { FacilityViewMgr::Instance().InitData(); },
    .initFacilityViewMsg = [] { FacilityViewMgr::Instance().InitMsg(); },
    .initWorkers = [] { WorkerMgr::Instance().Init(); },
    .initParking = [] { ParkViewMgr::Instance().Init(); },
    // The player's large-text switch, before the main screen's windows first lay out.
    .applyTextSettings = [] { TextSettings::Apply(); },
    // Last: it only listens, after every manager's own handlers.
    .initSoundCues = [] { SoundCues::Instance().Init(); },
    .prefetchTemplates = [] { LocalAssetMgr::Instance().Prefetch(TemplatesToPrefetch(), kPrefetchAfterFrames); },
    // First: a turned screen is framed again before anything this frame reads the framing.
    .updateCamera = [] { CameraMgr::Instance().Update(); },
    .updateFacilities = [] { FacilityMgr::Instance().Update(); },
    .updateWorkers = [] { WorkerMgr::Instance().Update(); },
    .updateFacilityViews = [] { FacilityViewMgr::Instance().Update(); },
    .updateAdRewards = [] { ADRewardMgr::Instance().Update(); },
    .updateRewardCharacters = [] { RewardCharacters::Instance().Update(); },
    // Keeps "OfflineDate" current while playing, so a kill counts only the time really away.
    .updateOffline = [] { OfflineMgr::Instance().Update(); },
    // Keeps the car overlay's "Workers busy with ..." line true as the crew's errands change.
    .updateCarViews = [] { CarViewMgr::Instance().Update(); },
    // One template read ahead a frame, while the loading screen shows (TemplatesToPrefetch).
    .prefetchNextTemplate = [] { readingAhead = LocalAssetMgr::Instance().PrefetchNext(); },
    .prewarmNextCopy = [] {
      if (!readingAhead && eng::Time::frameCount >= kPrefetchAfterFrames) ObjectPool::Instance().PrewarmNext();
    },
    .offlinePause = [](bool pause) { OfflineMgr::Instance().OnPause(pause); },
};

template <class ForEach>
std::vector<LaunchStep> StepsOf(ForEach forEach) {
  std::vector<LaunchStep> steps;
  forEach(kPlan, [&steps](std::string_view name, LaunchPlan::Work run) { steps.push_back({name, run}); });
  return steps;
}
}  // namespace

std::span<const LaunchStep> InitOrder() {
  static const std::vector<LaunchStep> steps = StepsOf([](const LaunchPlan& p, auto f) { ForEachInitStep(p, f); });
  return steps;
}
std::span<const LaunchStep> FrameOrder() {
  static const std::vector<LaunchStep> steps = StepsOf([](const LaunchPlan& p, auto f) { ForEachFrameStep(p, f); });
  return steps;
}

bool InitManagers(std::initializer_list<std::string_view> managers) {
  const auto managerOf = [](const LaunchStep& step) { return step.name.substr(0, step.name.find('.')); };
  for (std::string_view m : managers) {
    bool found = false;
    for (const LaunchStep& step : InitOrder()) found = found || managerOf(step) == m;
    if (!found) return false;
  }
  for (const LaunchStep& step : InitOrder()) {
    for (std::string_view m : managers) {
      if (managerOf(step) == m && step.run) step.run();
    }
  }
  return true;
}

LaunchPlan StartUpPlan() { return kPlan; }

}  // namespace cw
