// The reward characters in the whole game, headless, played with taps only (the player's finger):
// the extra worker and the manager walk in on their offers, are tapped, the ads window opens, the
// stand-in advertisement plays, they are hired, do their work, and walk off when the reward ends.
#include <gtest/gtest.h>

#include <set>

#include "game/Launch.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/scene/Node.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"
#include "player/PlayerOps.hpp"
#include "rewards/ADRewardMgr.hpp"
#include "workers/ManagerRewardView.hpp"
#include "workers/RewardCharacters.hpp"
#include "rewards/RewardTestSupport.hpp"
#include "rewards/StandInAdView.hpp"
#include "workers/WorkerRewardView.hpp"
#include "ui/AdsWindow.hpp"
#include "ui/WindowMgr.hpp"
#include "workers/WorkerMgr.hpp"

namespace cw {
namespace {

using T = ADRewardType;

struct FreshGame {
  FreshGame() {
    ResetWorld();
    eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
  }
};

class RewardCharactersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Scene::Current().CreateNode("Launch").AddComponent<Launch>();
    Play(1.5);  // loading, then the main screen
  }
  void TearDown() override { ResetWorld(); }
  /// Frames of the whole game; `watch` sees every frame.
  template <class Watch>
  void Play(double seconds, Watch watch, float dt = 1.0f / 30.0f) {
    for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i) {
      clock.now += dt;
      eng::FrameDriver::Step(dt);
      watch();
    }
  }
  void Play(double seconds) {
    Play(seconds, [] {});
  }
  /// Plays until `done` or `limit` seconds; false when it never came.
  template <class Done>
  bool PlayUntil(Done done, double limit) {
    for (double t = 0; t < limit; t += 1.0 / 30.0) {
      if (done()) return true;
      Play(1.0 / 30.0);
    }
    return done();
  }
  /// The finger taps the character, then the ads window's advertisement button.
  static void TapAndWatch(eng::Node* character, T type) {
    ASSERT_NE(character, nullptr);
    const player::Result tap = player::TapSceneObject(character->PathFromRoot());
    ASSERT_TRUE(tap.ok()) << tap.why;
    ASSERT_TRUE(AdsWindow::IsShowing(type));
    for (const auto& p : AdsWindow::Instance()->viewDic())
      if (p->type == type) {
        const player::Result press = player::PressButton(p->button->GetNode().PathFromRoot());
        ASSERT_TRUE(press.ok()) << press.why;
      }
  }
  static ADRewardState State(T t) { return ADRewardMgr::Instance().GetInfo(t)->state; }

  FreshGame fresh;
  cwtest::ManualClock clock{1'800'000'000.0};
};

TEST_F(RewardCharactersTest, ExtraWorkerIsTappedHiredDeliversAndWalksOffWithNothingInHand) {
  RewardCharacters& chars = RewardCharacters::Instance();
  Play(58.0);
  EXPECT_EQ(chars.Worker(), nullptr);  // nobody before the offer
  ASSERT_TRUE(PlayUntil([&] { return chars.Worker() != nullptr; }, 2.0));
  WorkerRewardView& worker = *chars.Worker();
  EXPECT_EQ(worker.State(), WorkerState::Walk);
  EXPECT_EQ(player::TapSceneObject(worker.Body().Node()->PathFromRoot()).ok() && WindowMgr::Instance().IsOpen("AdsWindow"), false)
      << "still walking in: a tap does nothing";
  ASSERT_TRUE(PlayUntil([&] { return worker.State() == WorkerState::Idle; }, 30.0));
  EXPECT_TRUE(worker.Body().Mark()->activeSelf());

  TapAndWatch(worker.Body().Node(), T::CarWorker);
  Play(1.0);
  EXPECT_TRUE(StandInAdView::Instance().IsShowing());
  Play(1.5);
  ASSERT_EQ(State(T::CarWorker), ADRewardState::InUse);
  EXPECT_FALSE(worker.Body().Mark()->activeSelf());
  EXPECT_FALSE(WindowMgr::Instance().IsOpen("AdsWindow"));

  // Hired: it takes errands like any worker until the two minutes are up, then finishes the one
  // it is on, and only then walks off.
  ASSERT_TRUE(player::StartFacility(1002).ok());  // work for the crew, the extra worker included
  std::set<WorkerState> seen;
  bool leftCarrying = false;
  Play(121.0, [&] { seen.insert(worker.State()); });
  EXPECT_TRUE(seen.count(WorkerState::Submit)) << "it delivered";
  EXPECT_EQ(State(T::CarWorker), ADRewardState::Ready);
  ASSERT_TRUE(PlayUntil(
      [&] {
        if (worker.State() == WorkerState::None) return true;
        leftCarrying = leftCarrying || (worker.isRecycle && worker.TaskData().WorkerTaskType != WorkerTaskType::None);
        return false;
      },
      90.0));
  EXPECT_FALSE(leftCarrying);
  EXPECT_FALSE(worker.Body().Node()->activeSelf());
  EXPECT_TRUE(WorkerMgr::Instance().IsRewardWorkerHide());
}

// The bubble over the offered extra worker's head invites a tap: a tap anywhere on it opens the
// offer as a tap on the body does, and once it is gone (hired) nothing is left to tap there.
TEST_F(RewardCharactersTest, ExtraWorkersBubbleTakesTapsWhereItIsDrawnWhileItShows) {
  RewardCharacters& chars = RewardCharacters::Instance();
  ASSERT_TRUE(PlayUntil([&] { return chars.Worker() && chars.Worker()->State() == WorkerState::Idle; }, 90.0));
  WorkerRewardView& worker = *chars.Worker();
  eng::Node* bubble = worker.Body().Mark();
  ASSERT_TRUE(bubble && bubble->activeSelf());
  const eng::BoxCollider* bubbleCollider = bubble->GetComponent<eng::BoxCollider>();
  ASSERT_NE(bubbleCollider, nullptr);

  // Where the bubble is drawn: its canvas rectangle, centred on its node, turned to the camera.
  const eng::Camera& camera = *eng::Camera::Main();
  const glm::quat turn = camera.GetNode().rotation();
  const glm::vec3 right = turn * glm::vec3(-1, 0, 0), up = turn * glm::vec3(0, 1, 0);
  const glm::vec2 half = bubble->GetComponent<eng::RectTransform>()->sizeDelta * 0.5f * bubble->lossyScale().x *
                         bubble->GetComponent<eng::Canvas>()->worldScale;
  const auto drawn = [&](float x, float y) {  // -1..1 across the bubble, 0 its centre
    return glm::vec2(camera.WorldToScreenPoint(bubble->position() + right * (x * half.x) + up * (y * half.y)));
  };
  struct Case {
    const char* what;
    glm::vec2 at;
    bool opens;
  };
  const Case cases[] = {
      {"its centre", drawn(0, 0), true},
      {"near its top left corner", drawn(-0.85f, 0.85f), true},
      {"near its top right corner", drawn(0.85f, 0.85f), true},
      {"above it", drawn(0, 1.3f), false},
      {"beside it", drawn(1.3f, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::UiSystem::Update(false);  // the interface as it is drawn now
    const eng::Graphic* over = eng::UiSystem::Raycast(c.at);
    ASSERT_EQ(over, nullptr) << "the interface covers the bubble: " << over->GetNode().PathFromRoot();
    EXPECT_EQ(eng::SceneTaps::ColliderAt(c.at) == bubbleCollider, c.opens);
    eng::PointerRouter::Tap(c.at);
    EXPECT_EQ(AdsWindow::IsShowing(T::CarWorker), c.opens);
    WindowMgr::Instance().CloseWindow("AdsWindow");
    Play(1.0);
  }

  // Hired from its bubble: the bubble goes, and with it its tap area.
  const glm::vec2 centre = drawn(0, 0);
  eng::PointerRouter::Tap(centre);
  ASSERT_TRUE(AdsWindow::IsShowing(T::CarWorker));
  for (const auto& p : AdsWindow::Instance()->viewDic()) {
    if (p->type == T::CarWorker) {
      ASSERT_TRUE(player::PressButton(p->button->GetNode().PathFromRoot()).ok());
    }
  }
  ASSERT_TRUE(PlayUntil([&] { return State(T::CarWorker) == ADRewardState::InUse; }, 5.0));
  EXPECT_FALSE(bubble->activeSelf());
  EXPECT_NE(eng::SceneTaps::ColliderAt(centre), bubbleCollider);
}

TEST_F(RewardCharactersTest, ExtraWorkerWhoseRunEndsMidErrandDeliversBeforeLeaving) {
  RewardCharacters& chars = RewardCharacters::Instance();
  ASSERT_TRUE(PlayUntil([&] { return chars.Worker() && chars.Worker()->State() == WorkerState::Idle; }, 90.0));
  WorkerRewardView& worker = *chars.Worker();
  TapAndWatch(worker.Body().Node(), T::CarWorker);
  Play(2.5);
  ASSERT_EQ(State(T::CarWorker), ADRewardState::InUse);
  ASSERT_TRUE(player::StartFacility(1002).ok());
  // Wait until it holds units on an errand, then let the two minutes run out there and then.
  ASSERT_TRUE(PlayUntil(
      [&] {
        const WorkerTask* task = worker.TaskData().WorkerTask;
        return task && task->TargetCount > 0;
      },
      60.0));
  const std::int64_t now = static_cast<std::int64_t>(clock.now);
  ADRewardMgr::Instance().GetInfo(T::CarWorker)->SetADRewardTime(now - 1);
  Play(1.0 / 30.0);
  ASSERT_EQ(State(T::CarWorker), ADRewardState::Ready);
  EXPECT_TRUE(worker.ReadyRecycle);
  bool delivered = false;
  ASSERT_TRUE(PlayUntil(
      [&] {
        delivered = delivered || worker.State() == WorkerState::Submit;
        EXPECT_FALSE(worker.isRecycle && worker.TaskData().WorkerTask && worker.TaskData().WorkerTask->TargetCount > 0)
            << "walking off with units in hand";
        return worker.State() == WorkerState::None;
      },
      120.0));
  EXPECT_TRUE(delivered);
}

TEST_F(RewardCharactersTest, ManagerIsTappedHiredStrollsWhileEveryoneHurriesAndWalksOff) {
  RewardCharacters& chars = RewardCharacters::Instance();
  ASSERT_TRUE(PlayUntil([&] { return chars.Manager() != nullptr; }, 61.0));
  ManagerRewardView& manager = *chars.Manager();
  EXPECT_TRUE(manager.Body().Mark()->activeSelf());
  ASSERT_TRUE(PlayUntil([&] { return manager.State() == WorkerState::Idle; }, 30.0));
  // Another window over the main screen: a tap on the manager does nothing.
  WindowMgr::Instance().OpenWindow("FacilityWindow");
  player::TapSceneObject(manager.Body().Node()->PathFromRoot());
  EXPECT_FALSE(WindowMgr::Instance().IsOpen("AdsWindow"));
  WindowMgr::Instance().CloseWindow("FacilityWindow");
  Play(0.5);

  const float normal = WorkerMgr::Instance().Workers().front()->MoveSpeed();
  TapAndWatch(manager.Body().Node(), T::Manager);
  Play(2.5);
  ASSERT_EQ(State(T::Manager), ADRewardState::InUse);
  EXPECT_FALSE(manager.Body().Mark()->activeSelf());
  EXPECT_FLOAT_EQ(WorkerMgr::Instance().Workers().front()->MoveSpeed(), 2.0f * normal);

  const glm::vec3 hiredAt = manager.Body().Position();
  bool strolled = false;
  // Each stroll ends in a talk (the arrival's state change used to put it back to Idle).
  int talks = 0;
  WorkerAnimState last = manager.AnimState();
  Play(10.0, [&] {
    strolled = strolled || glm::distance(manager.Body().Position(), hiredAt) > 1.0f;
    if (manager.AnimState() == WorkerAnimState::Talk && last != WorkerAnimState::Talk) ++talks;
    last = manager.AnimState();
  });
  EXPECT_TRUE(strolled);
  EXPECT_GE(talks, 2);
  Play(110.0);
  EXPECT_EQ(State(T::Manager), ADRewardState::Ready);
  EXPECT_FLOAT_EQ(WorkerMgr::Instance().Workers().front()->MoveSpeed(), normal);
  ASSERT_TRUE(PlayUntil([&] { return manager.State() == WorkerState::None; }, 60.0));
  EXPECT_FALSE(manager.Body().Node()->activeSelf());

  // The next offer reuses the same character, from the spawn point.
  ASSERT_TRUE(PlayUntil([&] { return State(T::Manager) == ADRewardState::Show; }, 61.0));
  EXPECT_EQ(chars.Manager(), &manager);
  EXPECT_TRUE(manager.Body().Node()->activeSelf());
}

}  // namespace
}  // namespace cw
