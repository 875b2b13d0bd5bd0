#include <gtest/gtest.h>

#include <cmath>

#include "game/World.hpp"
#include "economy/EconomyFixture.hpp"
#include "rewards/ADRewardMgr.hpp"
#include "rewards/RewardTestSupport.hpp"
#include "workers/WorkerAgent.hpp"
#include "FakePorts.hpp"

namespace cw {
namespace {

using cwtest::ManualClock;
using cwtest::RewardBus;
using S = ADRewardState;
using T = ADRewardType;

/// Resets the world before the clock and the recorder are installed.
struct FreshWorld {
  FreshWorld() { ResetWorld(); }
};

class ADRewardMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ADRewardMgr::Instance().Init();  // the timers alone: no characters walk in
  }
  void TearDown() override { ResetWorld(); }
  /// Frames of `dt` seconds; the wall clock moves with them.
  void Run(double seconds, float dt = 0.25f) {
    const int frames = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < frames; ++i) {
      clock.now += dt;
      ADRewardMgr::Instance().Update(dt);
    }
  }
  static ADRewardInfo& Info(T t) { return *ADRewardMgr::Instance().GetInfo(t); }
  FreshWorld fresh;
  ManualClock clock{1'800'000'000.0};
  RewardBus bus;
};

TEST_F(ADRewardMgrTest, OffersComeAtOneMinuteInOrderLapseAfterFiveAndComeBack) {
  EXPECT_EQ(ADRewardMgr::Instance().GetInfo(T::CompleteBuild), nullptr);
  Run(59.75);
  EXPECT_TRUE(bus.Take().empty());
  Run(0.25);
  EXPECT_EQ(bus.Take(), (std::vector<std::string>{"ADRewardShow(Manager,true)", "ADRewardShow(CarWorker,true)",
                                                   "ADRewardShow(Resources,true)"}));
  Run(299.75);
  EXPECT_TRUE(bus.Take().empty());
  Run(0.25);
  EXPECT_EQ(bus.Take(), (std::vector<std::string>{
                            "ADRewardStateChange(Manager,false)", "AdRewardHide(Manager)",
                            "ADRewardStateChange(CarWorker,false)", "AdRewardHide(CarWorker)",
                            "ADRewardStateChange(Resources,false)", "AdRewardHide(Resources)"}));
  Run(60.0);
  EXPECT_EQ(bus.Take().size(), 3u);
  for (T t : {T::Manager, T::CarWorker, T::Resources}) EXPECT_EQ(Info(t).state, S::Show) << EnumName(t);
}

/// The extra worker as the timers see it: in the scene or gone.
struct ExtraWorkerSwitch final : IExtraWorker {
  bool inScene = false;
  bool IsInScene() const override { return inScene; }
};

TEST_F(ADRewardMgrTest, OfferOnScreenStaysAndExtraWorkerInSceneHoldsItsCount) {
  cw::fake::RecordingOffers window;
  window.onScreen = T::Manager;
  cw::fake::ReplacePort<IOffers>(&GamePorts::offers, &window);
  // The last extra worker is still walking off.
  ExtraWorkerSwitch extra;
  extra.inScene = true;
  cw::fake::ReplacePort<IExtraWorker>(&GamePorts::extraWorker, &extra);
  Run(60.0 + 300.0 + 30.0);
  EXPECT_EQ(Info(T::Manager).state, S::Show);       // the player is looking at it
  EXPECT_EQ(Info(T::Resources).state, S::Ready);    // lapsed
  EXPECT_EQ(Info(T::CarWorker).state, S::Ready);    // never offered: the last one has not left
  EXPECT_EQ(Info(T::CarWorker).curTime, 0.0f);
  window.onScreen.reset();
  Run(0.25);
  EXPECT_EQ(Info(T::Manager).state, S::Ready);
  extra.inScene = false;  // gone
  Run(59.75);
  EXPECT_EQ(Info(T::CarWorker).state, S::Ready);
  Run(0.25);
  EXPECT_EQ(Info(T::CarWorker).state, S::Show);
}

TEST_F(ADRewardMgrTest, GrantedRewardRunsItsTimeOnTheWallClock) {
  struct Case {
    T type;
    double offered;      // seconds the offer was up before the grant
    double runsAtLeast;  // seconds still InUse after the grant
    double endsBy;       // seconds after the grant when it is back in Ready
  };
  const Case cases[] = {
      // The clock's stamp is the nearest whole second, so the end may come half a second early.
      {T::Manager, 10.0, 119.25, 120.0},
      {T::CarWorker, 2.0, 119.25, 120.0},
      // Nothing to run: back to Ready once the stamp has passed the grant second...
      {T::Resources, 10.0, 0.25, 1.25},
      // ...and not before a second has been counted in the state.
      {T::Resources, 0.0, 0.75, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(EnumName(c.type)) + " after " + std::to_string(c.offered) + " s of offer");
    ResetWorld();
    ManualClock clock2(1'800'000'000.0);
    RewardBus bus2;
    ADRewardMgr& mgr = ADRewardMgr::Instance();
    mgr.Init();
    for (int i = 0; i < 240 + static_cast<int>(c.offered * 4); ++i) {
      clock2.now += 0.25;
      mgr.Update(0.25f);
    }
    ADRewardInfo& info = *mgr.GetInfo(c.type);
    ASSERT_EQ(info.state, S::Show);
    bus2.Take();
    const std::int64_t grantedAt = static_cast<std::int64_t>(clock2.now);
    info.Use();
    EXPECT_EQ(bus2.Take(), (std::vector<std::string>{"ADRewardShow(" + std::string(EnumName(c.type)) + ",false)",
                                                     "ADRewardStateChange(" + std::string(EnumName(c.type)) + ",true)",
                                                     "AdRewardUse(" + std::string(EnumName(c.type)) + ")"}));
    EXPECT_EQ(info.ADRewardTime(), grantedAt + info.maxRewardTime);
    EXPECT_EQ(info.GetTimeProgress() * static_cast<float>(info.maxRewardTime), static_cast<float>(info.maxRewardTime));
    double t = 0.0;
    while (t < c.runsAtLeast) {
      clock2.now += 0.25;
      t += 0.25;
      mgr.Update(0.25f);
      ASSERT_EQ(info.state, S::InUse) << t;
    }
    while (t < c.endsBy) {
      clock2.now += 0.25;
      t += 0.25;
      mgr.Update(0.25f);
    }
    EXPECT_EQ(info.state, S::Ready);
    EXPECT_EQ(info.ADRewardTime(), 0);
    EXPECT_EQ(bus2.Take(), (std::vector<std::string>{"ADRewardStateChange(" + std::string(EnumName(c.type)) + ",false)",
                                                     "AdRewardHide(" + std::string(EnumName(c.type)) + ")"}));
  }
}

TEST_F(ADRewardMgrTest, RunningRewardKeepsGoingWhileTheClockJumpsAhead) {
  Run(60.0);
  ADRewardInfo& manager = Info(T::Manager);
  manager.Use();
  Run(30.0);
  EXPECT_NEAR(manager.GetTimeProgress(), 0.75f, 1e-6);
  clock.now += 100.0;  // the app spent a while in the background
  Run(0.25);
  EXPECT_EQ(manager.state, S::Ready);
}

TEST_F(ADRewardMgrTest, DebugMessagesDriveBothCharactersAndFillThePoints) {
  cwtest::InstallTables(cwtest::DefaultFacilities(), cwtest::DefaultParts());
  cwtest::StartManagers();
  FacilityPointData& metal = *FacilityMgr::Instance().MetalFacility();
  FacilityPointData& glass = *FacilityMgr::Instance().GlassFacility();
  const int metalBefore = metal.ResCount(), glassBefore = glass.ResCount();
  Send::SendMsg(SendType::AddAdsResources);
  EXPECT_EQ(metal.ResCount(), metalBefore + 100);
  EXPECT_EQ(glass.ResCount(), glassBefore + 100);
  bus.Take();
  Send::SendMsg(SendType::CheatRewardAdReady);
  EXPECT_EQ(bus.Take(), (std::vector<std::string>{"ADRewardShow(CarWorker,true)", "ADRewardShow(Manager,true)"}));
  Send::SendMsg(SendType::CheatRewardADShow);
  EXPECT_EQ(Info(T::CarWorker).state, S::InUse);
  EXPECT_EQ(Info(T::Manager).state, S::InUse);
  Send::SendMsg(SendType::CheatRewardADHide);
  EXPECT_EQ(Info(T::Manager).state, S::Ready);
  EXPECT_EQ(Info(T::Resources).state, S::Ready);
}

}  // namespace
}  // namespace cw
