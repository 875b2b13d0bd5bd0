// The player's operations: the rules that decide whether a tap does anything, the reservation
// paid with an advertisement, and the debug actions being announced.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/PlayerTip.hpp"
#include "economy/EconomyFixture.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/log/Log.hpp"
#include "player/DebugOps.hpp"
#include "player/PlayerOps.hpp"
#include "FakePorts.hpp"

namespace cwtest {
namespace {

using cw::player::Outcome;

struct TipToList final : cw::IPlayerTip {
  void ShowTip(std::string_view text) override;
};

std::vector<std::string>& Tips() {
  static std::vector<std::string> tips;
  return tips;
}

void TipToList::ShowTip(std::string_view text) { Tips().emplace_back(text); }

class PlayerOpsTest : public EconomyTest {
 protected:
  TipToList tip;
  void SetUp() override {
    EconomyTest::SetUp();
    Tips().clear();
    cw::fake::ReplacePort<cw::IPlayerTip>(&cw::GamePorts::tip, &tip);
    // No windows here: the stand-in advertisement plays straight away, without the ads window.
    cw::fake::ReplacePort<cw::IOffers>(&cw::GamePorts::offers, nullptr);
    // Every facility built once, so each car part's producers stand.
    for (const FacilityRow& r : DefaultFacilities()) {
      cw::LocalSave::SetInt("FACILITY_LEVEL_" + std::to_string(r.index), 1);
      cw::LocalSave::SetInt("FACILITY_STATE_" + std::to_string(r.index), 3);
    }
    StartManagers();
  }
  // The stand-in advertisement plays two seconds of game time, then pays.
  static void WatchTheAdvertisement() {
    for (int i = 0; i < 30; ++i) eng::FrameDriver::Step(0.1f);
  }
};

// One table for both build queues: the facility window and the car window share their rules.
struct QueueCase {
  const char* name;
  cw::player::Result (*queue)(int);
  cw::player::Result (*start)(int);
  int first, second, third;  // started, then queued, then one too many
  friend void PrintTo(const QueueCase& c, std::ostream* os) { *os << c.name; }
};

class QueueRules : public PlayerOpsTest, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(QueueRules, QueueOnlyBehindABuildAndNeverPastTheLimit) {
  const QueueCase& c = GetParam();
  // Nothing under way: there is nothing to queue behind, and no advertisement is asked for.
  EXPECT_EQ(c.queue(c.second).outcome, Outcome::Refused);
  ASSERT_EQ(c.start(c.first).outcome, Outcome::Done);
  EXPECT_EQ(c.queue(c.first).outcome, Outcome::Refused);  // already queued (it heads the queue)
  EXPECT_EQ(c.queue(c.second).outcome, Outcome::AdRequested);
  WatchTheAdvertisement();
  const cw::player::Result full = c.queue(c.third);
  EXPECT_EQ(full.outcome, Outcome::Refused);
  EXPECT_EQ(full.why, "Queue Max");
  EXPECT_EQ(Tips(), (std::vector<std::string>{"tip.queue_max"}));
  EXPECT_EQ(c.queue(424242).outcome, Outcome::NoTarget);
  EXPECT_EQ(SavedInt("PLAYER_AD_COUNT", 0), 1);  // one advertisement watched in all
}

INSTANTIATE_TEST_SUITE_P(
    BothWindows, QueueRules,
    ::testing::Values(QueueCase{"Facilities", cw::player::QueueFacility, cw::player::StartFacility, 1002, 1003, 1004},
                      QueueCase{"CarParts", cw::player::QueueCarPart, cw::player::StartCarPart, 1001, 1002, 1003}),
    [](const ::testing::TestParamInfo<QueueCase>& i) { return std::string(i.param.name); });

TEST_F(PlayerOpsTest, QueueingEndsInTheQueueOnlyWhenTheAdvertisementPays) {
  ASSERT_TRUE(cw::player::StartFacility(1002).ok());
  ASSERT_EQ(cw::player::QueueFacility(1003).outcome, Outcome::AdRequested);
  EXPECT_EQ(Facilities().ScheduleList().size(), 1u);  // still playing
  WatchTheAdvertisement();
  EXPECT_EQ(Facilities().ScheduleList(), (std::vector<cw::FacilityData*>{&Fac(1002), &Fac(1003)}));
  EXPECT_EQ(SavedText("FACILITY_RECORD_LIST"), R"({"target":[1002,1003]})");

  // No advertisement to show: the tip says so and the queue stays as it was.
  cw::AdSettings::available = false;
  Tips().clear();
  ASSERT_TRUE(Cars().CarPartDataList().size() >= 2);
  ASSERT_TRUE(cw::player::StartCarPart(1001).ok());
  EXPECT_EQ(cw::player::QueueCarPart(1002).outcome, Outcome::AdRequested);
  WatchTheAdvertisement();
  EXPECT_EQ(Tips(), (std::vector<std::string>{"tip.ad_not_ready"}));
  EXPECT_EQ(Cars().ScheduleList().size(), 1u);
}

TEST_F(PlayerOpsTest, WithTheAdsWindowAQueueWaitsForTheOfferToBeAccepted) {
  cw::fake::RecordingOffers offers;
  cw::fake::ReplacePort<cw::IOffers>(&cw::GamePorts::offers, &offers);
  ASSERT_TRUE(cw::player::StartFacility(1002).ok());
  ASSERT_EQ(cw::player::QueueFacility(1003).outcome, Outcome::Offered);
  WatchTheAdvertisement();
  EXPECT_EQ(Facilities().ScheduleList().size(), 1u);  // offered, not accepted
  ASSERT_EQ(offers.opened, (std::vector<cw::ADRewardType>{cw::ADRewardType::Schedule}));
  ASSERT_TRUE(offers.watched[0]);
  offers.watched[0]();
  EXPECT_EQ(Facilities().ScheduleList(), (std::vector<cw::FacilityData*>{&Fac(1002), &Fac(1003)}));
}

TEST_F(PlayerOpsTest, AReservationPaidAfterTheBuildFinishedStartsAtOnce) {
  // The part under way completes while the advertisement for the next one plays: the paid
  // reservation must not sit in a queue that nothing will ever advance.
  ASSERT_TRUE(cw::player::StartCarPart(1001).ok());
  ASSERT_EQ(cw::player::QueueCarPart(1002).outcome, Outcome::AdRequested);
  DeliverAll(Part(1001));
  ASSERT_EQ(Part(1001).State(), BuildingState::BuildOver);
  WatchTheAdvertisement();
  EXPECT_EQ(Part(1002).State(), BuildingState::Building);
  EXPECT_EQ(Cars().ScheduleList(), (std::vector<cw::CarPartData*>{&Part(1002)}));
}

TEST_F(PlayerOpsTest, TheShowcaseCanBeLeftOnlyWithTheCarComplete) {
  EXPECT_EQ(cw::player::LeaveShowcase().outcome, Outcome::Refused);
  for (int id : {1001, 1002, 1003}) {
    ASSERT_TRUE(cw::player::StartCarPart(id).ok()) << id;
    DeliverAll(Part(id));
  }
  BusRecorder bus;
  ASSERT_EQ(cw::player::LeaveShowcase().outcome, Outcome::Done);
  const std::vector<std::string> sent = bus.Take();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "TryMoveCarToPark(1)"), sent.end()) << ::testing::PrintToString(sent);
  EXPECT_EQ(Cars().CarLevelKey(), 2);
  EXPECT_EQ(cw::player::LeaveShowcase().outcome, Outcome::Refused);  // the next car has just begun
}

TEST_F(PlayerOpsTest, RewardsAreRefusedUntilTheRewardsRegisterThem) {
  EXPECT_EQ(cw::player::WatchAd("Manager").outcome, Outcome::Refused);
  EXPECT_EQ(cw::player::CollectOffline(true).outcome, Outcome::Refused);
}

TEST_F(PlayerOpsTest, DebugActionsAnnounceThemselvesAndPlayerOperationsDoNot) {
  eng::log::LogCapture log;
  ASSERT_TRUE(cw::player::StartFacility(1002).ok());
  for (const std::string& m : log.Messages()) EXPECT_EQ(m.find("debug action"), std::string::npos) << m;
  ASSERT_TRUE(cw::debug::Deliver(1002, EnumCurrencyType::Glass, 2).ok());
  EXPECT_TRUE(log.Contains("debug action: Deliver 2 Glass to facility 1002"));
  // Resource points are found by index, not by probing a facility's type.
  EXPECT_TRUE(cw::debug::AddStock(1001, 5).ok());
  EXPECT_EQ(cw::debug::Refill(1002).why, "facility 1002 is not a resource point");
  EXPECT_EQ(cw::debug::Refill(4242).why, "no facility 4242");
}

}  // namespace
}  // namespace cwtest
