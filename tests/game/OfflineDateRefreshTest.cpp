// Time played is never paid as time away: "OfflineDate" follows the wall clock while the game is
// in front, so a game that dies without a quit (a kill, a crash, a closed browser tab) counts
// only the time from its last frames to the restart.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/LocalSave.hpp"
#include "game/GameSession.hpp"
#include "platform/log/Log.hpp"
#include "rewards/OfflineMgr.hpp"

namespace cw {
namespace {

namespace fs = std::filesystem;
constexpr double kClock = 1'800'000'000;

SessionConfig At(const fs::path& dir, double clock) {
  SessionConfig c;
  c.dataDir = dir;
  c.assets = CW_ASSETS_DIR;
  c.clockStart = clock;
  c.logFile = false;
  c.hostName = "headless";
  return c;
}

TEST(OfflineDateRefresh, AGameThatDiesWithoutQuittingPaysOnlyTheTimeReallyAway) {
  const fs::path dir = fs::temp_directory_path() / ("cw_offline_refresh_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  struct Case {
    double played;      // seconds of play before the game dies (no pause, focus loss or quit)
    double restartGap;  // seconds between the death and the restart
    bool offered;       // the restart opens the offline window
  };
  const Case cases[] = {{553, 7, false}, {553, 120, true}, {30, 7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.played) + " s played, back after " + std::to_string(c.restartGap) + " s");
    fs::remove_all(dir);
    {
      GameSession first(At(dir, kClock));
      ASSERT_TRUE(first.Start());
      first.RunFrames(0.25f, static_cast<std::int64_t>(c.played / 0.25));
      // Dies here: the store keeps what the last frame committed, no quit notification is sent.
      first.Shutdown();
    }
    eng::log::LogCapture log;
    GameSession second(At(dir, kClock + c.played + c.restartGap));
    ASSERT_TRUE(second.Start());
    second.RunFrames(0.25f, 12);  // past the loading screen into the main state
    std::int64_t away = -1;
    for (const std::string& m : log.Messages(eng::log::Level::Info))
      if (m.starts_with("OffTime :") && away < 0) away = std::stoll(m.substr(9));  // Init's, not the loading screen's
    // The stored second is at most the refresh period (and one frame) old when the game died.
    EXPECT_GE(away, static_cast<std::int64_t>(c.restartGap));
    EXPECT_LE(away, static_cast<std::int64_t>(c.restartGap) + OfflineMgr::kRefreshSeconds + 3);
    EXPECT_EQ(away >= OfflineMgr::kShowWindowTime, c.offered);
    second.Shutdown();
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace cw
