// The timed rewards in the whole game, headless, on a fixed wall clock: when the offers come and
// go, and what a taken manager does to every worker's speed, read from the bus and the workers.
#include <gtest/gtest.h>

#include "game/Launch.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/log/Log.hpp"
#include "player/PlayerOps.hpp"
#include "rewards/ADRewardMgr.hpp"
#include "rewards/RewardTestSupport.hpp"
#include "workers/WorkerMgr.hpp"
#include "workers/WorkerAgent.hpp"

namespace cw {
namespace {

using T = ADRewardType;

struct FreshGame {
  FreshGame() {
    ResetWorld();
    eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
  }
};

class RewardTimelineTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::Scene::Current().CreateNode("Launch").AddComponent<Launch>(); }
  void TearDown() override { ResetWorld(); }
  void Play(double seconds, float dt = 0.25f) {
    for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i) {
      clock.now += dt;
      eng::FrameDriver::Step(dt);
    }
  }
  static std::vector<float> Speeds() {
    std::vector<float> out;
    for (const auto& w : WorkerMgr::Instance().Workers()) out.push_back(w->MoveSpeed());
    return out;
  }
  FreshGame fresh;
  cwtest::ManualClock clock{1'800'000'000.0};
  cwtest::RewardBus bus;
};

TEST_F(RewardTimelineTest, OffersComeAtAMinuteLapseAtFiveAndATakenManagerDoublesEveryWorker) {
  Play(59.75);
  EXPECT_TRUE(bus.Take().empty());
  Play(0.25);
  EXPECT_EQ(bus.Take(), (std::vector<std::string>{"ADRewardShow(Manager,true)", "ADRewardShow(CarWorker,true)",
                                                   "ADRewardShow(Resources,true)"}));
  const std::vector<float> normal = Speeds();
  ASSERT_FALSE(normal.empty());

  Play(10.0);
  EXPECT_TRUE(player::WatchAd("Manager").ok());
  Play(2.25);  // the stand-in advertisement and the service's short delay
  EXPECT_EQ(bus.Take(), (std::vector<std::string>{"ADRewardShow(Manager,false)", "ADRewardStateChange(Manager,true)",
                                                   "AdRewardUse(Manager)"}));
  for (std::size_t i = 0; i < normal.size(); ++i) EXPECT_FLOAT_EQ(Speeds()[i], 2.0f * normal[i]) << "worker " << i;

  Play(119.0);
  EXPECT_EQ(ADRewardMgr::Instance().GetInfo(T::Manager)->state, ADRewardState::InUse);
  Play(1.0);
  EXPECT_EQ(bus.Take(), (std::vector<std::string>{"ADRewardStateChange(Manager,false)", "AdRewardHide(Manager)"}));
  EXPECT_EQ(Speeds(), normal);

  // The manager is offered again a minute after its run; the offers nobody took lapse five
  // minutes after they came, at 6:00.
  Play(360.0 - 60.0 - 10.0 - 2.25 - 120.0 - 0.25);
  EXPECT_EQ(bus.Take(), (std::vector<std::string>{"ADRewardShow(Manager,true)"}));
  Play(0.25);
  EXPECT_EQ(bus.Take(), (std::vector<std::string>{"ADRewardStateChange(CarWorker,false)", "AdRewardHide(CarWorker)",
                                                   "ADRewardStateChange(Resources,false)", "AdRewardHide(Resources)"}));
  EXPECT_EQ(player::WatchAd("CarWorker").outcome, player::Outcome::Refused);
}

}  // namespace
}  // namespace cw
