#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/host/FrameDriver.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/time/Time.hpp"
#include "platform/tween/SceneServices.hpp"
#include "platform/tween/Tween.hpp"
#include "CountingNew.hpp"

namespace {
using eng::Ease;
using eng::FrameDriver;
using eng::Tweens;

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Scene::Reset();
    eng::Time::Reset();
    eng::Time::timeScale = 1.0f;
  }
  void TearDown() override { eng::Time::timeScale = 1.0f; }
  eng::Node& Node() { return eng::Scene::Current().CreateNode("N"); }
};

struct EndCase {
  float dt;
  float duration;
  int framesToEnd;
};

// The frame in which the time runs out shows the exact end value and runs the callback, for frame
// times that float stores a little above (1/60) and a little below (1/50) their true value.
TEST_F(TweenTest, ReachesExactEndValueInTheFrameItsTimeRunsOut) {
  const EndCase cases[] = {{1.0f / 60, 0.5f, 30}, {1.0f / 50, 0.5f, 25}, {1.0f / 30, 0.25f, 8}, {0.1f, 0.3f, 3}, {0.1f, 0.0f, 1}};
  for (const EndCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "dt " << c.dt << " duration " << c.duration);
    eng::Scene::Reset();
    auto& n = Node();
    const glm::vec3 end(3.3f, -1.7f, 0.1f);
    int calls = 0;
    auto t = Tweens::LocalPosition(n, end, c.duration).OnComplete([&] { ++calls; });
    for (int f = 1; f < c.framesToEnd; ++f) FrameDriver::Step(c.dt);
    EXPECT_NE(n.localPosition(), end);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(t.IsActive());
    FrameDriver::Step(c.dt);
    EXPECT_EQ(n.localPosition(), end);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(t.IsActive());
    FrameDriver::Step(c.dt);
    EXPECT_EQ(calls, 1);
  }
}

TEST_F(TweenTest, KillStopsWhereItIsWithoutCallback) {
  auto& n = Node();
  bool called = false;
  auto t = Tweens::LocalScale(n, glm::vec3(2.0f), 1.0f).SetEase(Ease::Linear).OnComplete([&] { called = true; });
  for (int f = 0; f < 5; ++f) FrameDriver::Step(0.1f);
  const glm::vec3 at = n.localScale();
  EXPECT_NEAR(at.x, 1.5f, 1e-5f);
  t.Kill();
  t.Kill();  // twice is harmless
  for (int f = 0; f < 10; ++f) FrameDriver::Step(0.1f);
  EXPECT_FALSE(called);
  EXPECT_EQ(n.localScale(), at);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, DefaultEasingIsOutQuadAndCurvesHitTheirMidpoints) {
  auto& n = Node();
  Tweens::LocalPosition(n, {1, 0, 0}, 1.0f);
  for (int f = 0; f < 5; ++f) FrameDriver::Step(0.1f);
  EXPECT_NEAR(n.localPosition().x, 0.75f, 1e-5f);  // out-quad at t = 0.5

  const std::pair<Ease, float> mid[] = {{Ease::Linear, 0.5f},         {Ease::InSine, 1.0f - std::sqrt(0.5f)},
                                        {Ease::OutSine, std::sqrt(0.5f)}, {Ease::InOutSine, 0.5f},
                                        {Ease::OutQuad, 0.75f},       {Ease::InQuad, 0.25f}};
  for (auto [ease, v] : mid) {
    EXPECT_NEAR(eng::EaseValue(ease, 0.5f), v, 1e-5f) << static_cast<int>(ease);
    EXPECT_EQ(eng::EaseValue(ease, 0.0f), 0.0f);
    EXPECT_NEAR(eng::EaseValue(ease, 1.0f), 1.0f, 1e-6f);
  }
}

// The path moves at constant speed over its whole length, whatever the length of each segment.
TEST_F(TweenTest, PathThroughThreePointsAtConstantSpeed) {
  auto& n = Node();
  n.SetPosition({0, 0, 0});
  const glm::vec3 pts[] = {{0, 0, 0}, {0, 4, 0}, {3, 4, 0}};  // length 7, the first point is the start
  bool landed = false;
  Tweens::Path(n, pts, 0.7f, {10}).SetEase(Ease::Linear).OnComplete([&] { landed = true; });
  std::vector<glm::vec3> seen;
  for (int f = 0; f < 7; ++f) {
    FrameDriver::Step(0.1f);
    seen.push_back(n.position());
  }
  const glm::vec3 want[] = {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 4, 0}, {1, 4, 0}, {2, 4, 0}, {3, 4, 0}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(seen[i].x, want[i].x, 1e-4f) << i;
    EXPECT_NEAR(seen[i].y, want[i].y, 1e-4f) << i;
  }
  EXPECT_EQ(seen.back(), pts[2]);
  EXPECT_TRUE(landed);
}

TEST_F(TweenTest, DestroyedTargetStopsQuietly) {
  auto& n = Node();
  bool called = false;
  auto t = Tweens::Position(n, {5, 0, 0}, 0.5f).OnComplete([&] { called = true; });
  FrameDriver::Step(0.1f);
  eng::Scene::Current().Destroy(n);
  EXPECT_FALSE(t.IsActive());
  for (int f = 0; f < 10; ++f) FrameDriver::Step(0.1f);
  EXPECT_FALSE(called);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// Started from a behaviour's Update, a tween keeps its start value for the rest of that frame and
// ends as many frames later as its duration covers, the same as one started between frames.
struct StartsTweenOnFirstUpdate : eng::Behaviour {
  std::string_view TypeName() const override { return "StartsTweenOnFirstUpdate"; }
  std::unique_ptr<eng::Component> Clone() const override { return nullptr; }
  void Update() override {
    if (!started) tween = Tweens::LocalPosition(GetNode(), {1, 0, 0}, 0.3f).SetEase(Ease::Linear);
    started = true;
  }
  bool started = false;
  eng::Tween tween;
};

TEST_F(TweenTest, TweenStartedDuringUpdateFirstMovesInTheNextFrame) {
  auto& n = Node();
  auto& starter = n.AddComponent<StartsTweenOnFirstUpdate>();
  FrameDriver::Step(0.1f);
  ASSERT_TRUE(starter.tween.IsActive());
  EXPECT_EQ(n.localPosition().x, 0.0f);
  FrameDriver::Step(0.1f);
  EXPECT_NEAR(n.localPosition().x, 1.0f / 3.0f, 1e-5f);
  FrameDriver::Step(0.1f);
  EXPECT_TRUE(starter.tween.IsActive());
  FrameDriver::Step(0.1f);
  EXPECT_EQ(n.localPosition().x, 1.0f);
  EXPECT_FALSE(starter.tween.IsActive());
}

// The pop-in chain: a callback starts the next tween (which waits for the next frame) and kills
// another tween that has not yet been stepped in this frame.
TEST_F(TweenTest, CompletionCallbackMayStartAndKillTweens) {
  auto& n = Node();
  auto& other = Node();
  n.SetLocalScale(glm::vec3(0.0f));
  eng::Tween victim = Tweens::LocalPosition(other, {9, 9, 9}, 1.0f);
  eng::Tween second;
  Tweens::LocalScale(n, glm::vec3(1.1f), 0.2f).SetEase(Ease::Linear).OnComplete([&] {
    victim.Kill();
    second = Tweens::LocalScale(n, glm::vec3(1.0f), 0.2f).SetEase(Ease::Linear);
  });
  // Created after the first, so it would be stepped after the callback in the same pass.
  eng::Tween late = Tweens::LocalPosition(other, {1, 0, 0}, 5.0f);
  FrameDriver::Step(0.1f);
  FrameDriver::Step(0.1f);
  EXPECT_EQ(n.localScale(), glm::vec3(1.1f));  // the new tween did not move in its creation frame
  EXPECT_TRUE(second.IsActive());
  EXPECT_FALSE(victim.IsActive());
  EXPECT_TRUE(late.IsActive());
  FrameDriver::Step(0.1f);
  EXPECT_NEAR(n.localScale().x, 1.05f, 1e-5f);
  FrameDriver::Step(0.1f);
  EXPECT_EQ(n.localScale(), glm::vec3(1.0f));
}

struct Gauge : eng::Object {
  float fill = 0.0f;
};

TEST_F(TweenTest, GenericFloatFollowsItsOwnerAndUnscaledTime) {
  auto g = std::make_unique<Gauge>();
  Tweens::Float(eng::Weak<Gauge>(g.get()), 0.0f, 1.0f, 1.0f, [](Gauge& x, float v) { x.fill = v; }).SetEase(Ease::Linear);
  auto& n = Node();
  Tweens::LocalPosition(n, {1, 0, 0}, 1.0f).SetEase(Ease::Linear).SetUnscaled();
  auto& scaled = Node();
  Tweens::LocalPosition(scaled, {1, 0, 0}, 1.0f).SetEase(Ease::Linear);
  eng::Time::timeScale = 0.0f;
  for (int f = 0; f < 4; ++f) FrameDriver::Step(0.1f);
  EXPECT_NEAR(n.localPosition().x, 0.4f, 1e-5f);
  EXPECT_EQ(scaled.localPosition().x, 0.0f);
  EXPECT_EQ(g->fill, 0.0f);
  eng::Time::timeScale = 1.0f;
  FrameDriver::Step(0.25f);
  EXPECT_NEAR(g->fill, 0.25f, 1e-5f);
  g.reset();
  FrameDriver::Step(0.1f);  // must not write into the freed gauge (the sanitizer build checks)
  EXPECT_EQ(Tweens::ActiveCount(), 2);  // the two node tweens
}

TEST_F(TweenTest, RotationAndLookAtEndExactlyFacing) {
  auto& n = Node();
  n.SetPosition({1, 0, 1});
  Tweens::Rotation(n, {0, -180, 0}, 0.25f);
  for (int f = 0; f < 15; ++f) FrameDriver::Step(1.0f / 60);
  EXPECT_NEAR(n.forward().z, -1.0f, 1e-5f);
  Tweens::LookAt(n, {4, 3, 1}, 0.3f, /*keepUpright=*/true);
  for (int f = 0; f < 18; ++f) FrameDriver::Step(1.0f / 60);
  EXPECT_NEAR(n.forward().x, 1.0f, 1e-5f);
  EXPECT_NEAR(n.forward().y, 0.0f, 1e-5f);
}

// The pool is sized when a scene's services start, not in its first frames. (Each test runs in its
// own process under ctest, so this sees the pool's very first sizing.)
TEST_F(TweenTest, NoTweenCreationOrStepAllocatesOnceTheSceneServicesStarted) {
  auto& n = Node();
  eng::SceneServices::Ensure();
  const auto before = testalloc::Count();
  for (int i = 0; i < 100; ++i) Tweens::LocalPosition(n, glm::vec3(static_cast<float>(i), 0, 0), 1.0f);
  Tweens::StepFrame();
  Tweens::StepFrame();
  EXPECT_EQ(testalloc::Count() - before, 0u);
  EXPECT_EQ(Tweens::ActiveCount(), 100);
}

}  // namespace
