#include "game/LaunchOrder.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

#include "cars/CarMgr.hpp"
#include "core/LocalAssetMgr.hpp"
#include "core/ObjectPool.hpp"
#include "economy/CurrencyMgr.hpp"
#include "economy/FacilityMgr.hpp"
#include "platform/assets/AssetRoot.hpp"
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

// The game's scene object and interface part templates (the fixtures left out), with the showcase
// window first: the loading screen's frames read them one a frame, so none is parsed in the frame
// that first needs it (the showcase window was a 2 ms frame at the first finished car, the reward
// characters' first walk-in another). The windows a player opens by tapping are read when opened.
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
  std::sort(paths.begin(), paths.end());
  paths.insert(paths.begin(), "ui/Win_GameOverWindow");
  return paths;
}

// The site's navigation tiles are built over the first frames (4 a frame, 60 tiles): reading ahead
// waits until they are done, so the two never share a frame.
constexpr int kPrefetchAfterFrames = 16;

// Managers not yet in the game are kept as commented slots, in their places.
constexpr std::array kInit = {
    LaunchStep{"ObjectPool.Init", [] { ObjectPool::Instance().Init(); }},
    LaunchStep{"BattleMgr.Init", [] { BattleMgr::Instance().Init(); }},
    LaunchStep{"CurrencyMgr.Init", [] { CurrencyMgr::Instance().Init(); }},
    LaunchStep{"FacilityMgr.Init", [] { FacilityMgr::Instance().Init(); }},
    LaunchStep{"CarMgr.Init", [] { CarMgr::Instance().Init(); }},
    LaunchStep{"ADRewardMgr.Init", [] { ADRewardMgr::Instance().Init(); }},
    LaunchStep{"CameraMgr.Init", [] { CameraMgr::Instance().Init(); }},
    LaunchStep{"CarViewMgr.Init", [] { CarViewMgr::Instance().Init(); }},
    LaunchStep{"FacilityViewMgr.InitData", [] { FacilityViewMgr::Instance().InitData(); }},
    LaunchStep{"FacilityViewMgr.InitMsg", [] { FacilityViewMgr::Instance().InitMsg(); }},
    LaunchStep{"WorkerMgr.Init", [] { WorkerMgr::Instance().Init(); }},
    LaunchStep{"ParkViewMgr.Init", [] { ParkViewMgr::Instance().Init(); }},
    // The player's large-text switch, before the main screen's windows first lay out.
    LaunchStep{"TextSettings.Apply", [] { TextSettings::Apply(); }},
    // Last: it only listens, after every manager's own handlers.
    LaunchStep{"SoundCues.Init", [] { SoundCues::Instance().Init(); }},
    LaunchStep{"LocalAssetMgr.Prefetch", [] { LocalAssetMgr::Instance().Prefetch(TemplatesToPrefetch(), kPrefetchAfterFrames); }},
};

// In this order: FacilityMgr.Update, WorkerMgr.Update, FacilityViewMgr.Update, ADRewardMgr.Update;
// the commented slots fill in as those managers land.
constexpr std::array kFrame = {
    LaunchStep{"FacilityMgr.Update", [] { FacilityMgr::Instance().Update(); }},
    LaunchStep{"WorkerMgr.Update", [] { WorkerMgr::Instance().Update(); }},
    LaunchStep{"FacilityViewMgr.Update", [] { FacilityViewMgr::Instance().Update(); }},
    LaunchStep{"ADRewardMgr.Update", [] { ADRewardMgr::Instance().Update(); }},
    // Keeps "OfflineDate" current while playing, so a kill counts only the time really away.
    LaunchStep{"OfflineMgr.Update", [] { OfflineMgr::Instance().Update(); }},
    // Keeps the car overlay's "Workers busy with ..." line true as the crew's errands change.
    LaunchStep{"CarViewMgr.Update", [] { CarViewMgr::Instance().Update(); }},
    // One template read ahead a frame, while the loading screen shows (TemplatesToPrefetch).
    LaunchStep{"LocalAssetMgr.PrefetchNext", [] { LocalAssetMgr::Instance().PrefetchNext(); }},
};
}  // namespace

std::span<const LaunchStep> InitOrder() { return kInit; }
std::span<const LaunchStep> FrameOrder() { return kFrame; }

bool InitManagers(std::initializer_list<std::string_view> managers) {
  const auto managerOf = [](const LaunchStep& step) { return step.name.substr(0, step.name.find('.')); };
  for (std::string_view m : managers) {
    bool found = false;
    for (const LaunchStep& step : kInit) found = found || managerOf(step) == m;
    if (!found) return false;
  }
  for (const LaunchStep& step : kInit) {
    for (std::string_view m : managers) {
      if (managerOf(step) == m) step.run();
    }
  }
  return true;
}

LaunchPlan StartUpPlan() {
  LaunchPlan plan;
  plan.loadTables = [] { RefDataMgr::Instance().InitBasic(); };
  plan.tablesProblem = []() -> std::string {
    std::string missing;
    if (RefFacilityData::cacheMap.empty()) missing = "facilitydata";
    if (RefCarPart::cacheMap.empty()) missing += std::string(missing.empty() ? "" : ", ") + "carpart";
    if (!missing.empty()) return "design table " + missing + " missing or without a row";
    // Tables the check rejects would be played on wrong numbers and rewrite the save with them
    // (a negative cost turns a delivered count negative): they are refused the same way.
    std::ostringstream report;
    if (RunTablesCheck(eng::AssetRoot::Root(), report) == 0) return {};
    return "design tables rejected by the table check: " + FirstLines(report.str(), kReportLinesShown);
  };
  plan.init = kInit;
  plan.frame = kFrame;
  plan.offlinePause = [](bool pause) { OfflineMgr::Instance().OnPause(pause); };
  return plan;
}

}  // namespace cw
