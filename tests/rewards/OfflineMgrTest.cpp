/*
 * Checks how OfflineMgr turns a stored second and pause events into offers of time away. The tests
 * run on a manual clock, let Tracker put a recording window in place of the offers port, and
 * compare the list of seconds that window was given. Order matters: the world is reset first, then
 * clock, stored date and recorder are set up, and Init follows because it works from them.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/LocalSave.hpp"
#include "game/World.hpp"
#include "platform/log/Log.hpp"
#include "rewards/OfflineMgr.hpp"
#include "rewards/RewardTestSupport.hpp"
#include "FakePorts.hpp"

namespace cw {
namespace {

constexpr double kNow = 1'800'000'000.0;

class OfflineMgrTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetWorld(); }
  void TearDown() override { ResetWorld(); }
  /// A fresh tracker that records what it offers.
  OfflineMgr& Tracker() {
    OfflineMgr& m = OfflineMgr::Instance();
    cw::fake::ReplacePort<IOffers>(&GamePorts::offers, &window);
    return m;
  }
  cw::fake::RecordingOffers window;
  // Refers into window, so window has to stay declared before it.
  std::vector<std::int64_t>& offers = window.offline;
};

TEST_F(OfflineMgrTest, StartOffersTheCappedTimeSinceTheStoredSecond) {
  struct Case {
    const char* what;
    std::optional<std::string> stored;  // nothing: never stored
    std::vector<std::int64_t> offered;
    bool error = false;
  };
  const std::string n = std::to_string(static_cast<std::int64_t>(kNow));
  const auto before = [](int seconds) { return std::to_string(static_cast<std::int64_t>(kNow) - seconds); };
  // Under 60 s nothing is offered, 1799 s passes unchanged and 10800 s is cut to 1800. A date in
  // the future makes the time away negative, which offers nothing but is no error; a stored text
  // that is itself negative or not a whole number is logged as one.
  const Case cases[] = {
      {"first start", std::nullopt, {}},
      {"stored default", "0", {}},
      {"59 s", before(59), {}},
      {"60 s", before(60), {60}},
      {"29 min", before(1799), {1799}},
      {"3 hours", before(3 * 3600), {1800}},
      {"clock set back", before(-500), {}},
      {"not a number", "yesterday", {}, true},
      {"trailing garbage", before(600) + "x", {}, true},
      {"negative", "-5", {}, true},
      {"empty", "", {}, true},
      {"beyond 64 bits", "99999999999999999999999", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetWorld();
    cwtest::ManualClock clock(kNow);
    offers.clear();
    if (c.stored) LocalSave::SetString("OfflineDate", *c.stored);
    eng::log::LogCapture log;
    Tracker().Init();
    EXPECT_EQ(offers, c.offered);
    EXPECT_EQ(!log.Messages(eng::log::Level::Error).empty(), c.error);
    // Whatever was found, the current second is what is kept.
    EXPECT_EQ(LocalSave::GetString("OfflineDate", ""), n);
    EXPECT_EQ(OfflineMgr::Instance().OfflineDate(), static_cast<std::int64_t>(kNow));
  }
}

TEST_F(OfflineMgrTest, FocusChangesMeasureFromTheLastLeaveOrReturn) {
  cwtest::ManualClock clock(kNow);
  OfflineMgr& m = Tracker();
  m.OnPause(true);  // still loading: ignored
  EXPECT_FALSE(LocalSave::HasKey("OfflineDate"));
  m.Init();
  clock.now += 5;
  m.OnPause(true);     // focus lost
  clock.now += 120;
  EXPECT_EQ(m.CountOffTime(), 120);
  m.OnPause(false);    // back after two minutes
  clock.now += 90;
  m.OnPause(false);    // a second resume without a leave: measured from the first
  clock.now += 10;
  m.OnPause(false);
  // Left at 5 s and back at 125 s gives 120, the resume at 215 s gives 90, and the one at 225 s is
  // only 10 s later, under the minimum, so there is no third entry.
  EXPECT_EQ(offers, (std::vector<std::int64_t>{120, 90}));
}

TEST_F(OfflineMgrTest, KilledAfterAFocusLossPaysFromTheLossAtTheNextStart) {
  {
    cwtest::ManualClock clock(kNow);
    Tracker().Init();
    clock.now += 30;
    OfflineMgr::Instance().OnPause(true);  // focus lost, then the process is killed
  }
  // Copied before the reset, so that the next start can be given the same save the killed process
  // left behind.
  const auto saved = LocalSave::Entries();
  ResetWorld();
  std::string error;
  ASSERT_TRUE(LocalSave::ReplaceAll(saved, &error)) << error;
  cwtest::ManualClock clock(kNow + 30 + 700);
  Tracker().Init();
  // The focus loss was stored at kNow + 30, so the offer is 700 s and not the 730 s since the
  // first Init.
  EXPECT_EQ(offers, (std::vector<std::int64_t>{700}));
}

}  // namespace
}  // namespace cw
