#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/CoDelegator.hpp"
#include "game/World.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/log/Log.hpp"
#include "platform/time/Time.hpp"

namespace cw {
namespace {

std::vector<std::string> g_trace;

// Marks each frame's Update and LateUpdate so routine steps can be placed between them.
class FrameMarker : public eng::ComponentOf<FrameMarker, eng::Behaviour> {
 public:
  std::string_view TypeName() const override { return "FrameMarker"; }
  void Update() override { g_trace.push_back("Update" + std::to_string(eng::Time::frameCount)); }
  void LateUpdate() override { g_trace.push_back("Late" + std::to_string(eng::Time::frameCount)); }
};

Routine Frames(std::string tag, int steps) {
  for (int i = 0; i < steps; ++i) {
    g_trace.push_back(tag + std::to_string(i));
    co_await NextFrame();
  }
  g_trace.push_back(tag + "end");
}

Routine Timed(std::string tag, float seconds) {
  g_trace.push_back(tag + "start");
  co_await WaitSeconds(seconds);
  g_trace.push_back(tag + "@" + std::to_string(eng::Time::frameCount));
}

class CoDelegatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorld();
    g_trace.clear();
  }
  static void Frame(float dt = 0.1f) { eng::FrameDriver::Step(dt); }
};

TEST_F(CoDelegatorTest, FirstStepRunsAtOnceThenOneStepPerFrameBetweenUpdateAndLateUpdate) {
  eng::Scene::Current().CreateNode("Marker").AddComponent<FrameMarker>();
  CoDelegator::Coroutine(Frames("a", 2));
  EXPECT_EQ(g_trace, (std::vector<std::string>{"a0"}));
  EXPECT_NE(eng::Scene::Current().FindByPath("CoDelegator"), nullptr);  // created on first use
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"a0", "Update0", "a1", "Late0", "Update1", "aend", "Late1", "Update2", "Late2"}));
  EXPECT_EQ(CoDelegator::RunningCount(), 0u);
}

TEST_F(CoDelegatorTest, RoutineStartedDuringAFrameWaitsForTheNextOne) {
  // A routine started inside a routine step (mid-frame) takes its next step a frame later.
  CoDelegator::Coroutine([]() -> Routine {
    co_await NextFrame();
    CoDelegator::Coroutine(Frames("inner", 1));
  }());
  Frame();  // frame 0: outer resumes and starts inner ("inner0")
  EXPECT_EQ(g_trace, (std::vector<std::string>{"inner0"}));
  Frame();  // frame 1: inner ends
  EXPECT_EQ(g_trace, (std::vector<std::string>{"inner0", "innerend"}));
}

TEST_F(CoDelegatorTest, TimedWaitsFollowGameTime) {
  struct Case {
    float seconds;
    float dt;
    int resumesInFrame;
  };
  const Case cases[] = {
      {0.5f, 0.1f, 4},          // game time reaches 0.5 in frame 4 (times 0.1 .. 0.5)
      {1.0f, 1.0f / 60, 59},    // the loading-screen second at 60 frames per second
      {0.0f, 0.1f, 0},          // no wait: the next frame
      {0.05f, 0.1f, 0},         // shorter than a frame: the next frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    ResetWorld();
    g_trace.clear();
    CoDelegator::Coroutine(Timed("t", c.seconds));
    for (int i = 0; i < 80; ++i) Frame(c.dt);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"tstart", "t@" + std::to_string(c.resumesInFrame)}));
  }
  // Scaled time counts: at half speed half a second of game time takes ten 0.1 s frames.
  ResetWorld();
  g_trace.clear();
  eng::Time::timeScale = 0.5f;
  CoDelegator::Coroutine(Timed("s", 0.5f));
  for (int i = 0; i < 12; ++i) Frame(0.1f);
  EXPECT_EQ(g_trace.back(), "s@9");
}

TEST_F(CoDelegatorTest, StoppingByRoutineHandleOrNameEndsOnlyThatRoutine) {
  Routine byRoutine = Frames("r", 5);
  CoDelegator::Coroutine(byRoutine);
  const CoroutineHandle byHandle = CoDelegator::Coroutine(Frames("h", 5));
  CoDelegator::Coroutine(Frames("n", 5), "named");
  CoDelegator::Coroutine(Frames("k", 2));
  EXPECT_FALSE(byRoutine.startable());  // the runner owns it now; the object still names it
  g_trace.clear();

  CoDelegator::StopCoroutineEx(byRoutine);
  CoDelegator::StopCoroutineEx(byHandle);
  CoDelegator::StopCoroutineEx(std::string_view("named"));
  EXPECT_FALSE(CoDelegator::IsRunning(byHandle));
  Frame();
  Frame();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"k1", "kend"}));
  // Stopping again, or stopping a finished or unknown routine, is harmless.
  CoDelegator::StopCoroutineEx(byHandle);
  CoDelegator::StopCoroutineEx(CoroutineHandle{999});
  CoDelegator::StopCoroutineEx(std::string_view("nobody"));
  EXPECT_EQ(CoDelegator::RunningCount(), 0u);
}

// Records where its frame holds a local that lives across the wait.
Routine Where(const void** at) {
  int marker = 0;
  *at = &marker;
  co_await NextFrame();
  ++marker;
}

TEST_F(CoDelegatorTest, FramesOfFinishedRoutinesAreReusedNeverShared) {
  const void* first = nullptr;
  const void* second = nullptr;
  const void* third = nullptr;
  CoDelegator::Coroutine(Where(&first));
  Frame();
  ASSERT_EQ(CoDelegator::RunningCount(), 0u);
  CoDelegator::Coroutine(Where(&second));
  CoDelegator::Coroutine(Where(&third));
  EXPECT_EQ(second, first);  // the finished routine's frame came back
  EXPECT_NE(third, second);  // two live routines never share one
  Frame();
  EXPECT_EQ(CoDelegator::RunningCount(), 0u);
}

TEST_F(CoDelegatorTest, NameIsKeptAfterTheCallersTextIsGone) {
  {
    std::string name = "a routine named from a buffer";
    CoDelegator::Coroutine(Frames("n", 5), name);
    name.assign(name.size(), 'x');
  }
  CoDelegator::Coroutine(Frames("o", 5), "other");
  CoDelegator::StopCoroutineEx(std::string_view("a routine named from a buffer"));
  g_trace.clear();
  Frame();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"o1"}));
}

TEST_F(CoDelegatorTest, RoutineStoppingItselfOrFailingNeverResumes) {
  CoroutineHandle self;
  self = CoDelegator::Coroutine([](CoroutineHandle* me) -> Routine {
    co_await NextFrame();
    g_trace.push_back("self stops");
    CoDelegator::StopCoroutineEx(*me);
    co_await NextFrame();
    g_trace.push_back("self resumed");
  }(&self));
  CoDelegator::Coroutine([]() -> Routine {
    co_await NextFrame();
    throw std::runtime_error("boom");
  }());
  CoDelegator::Coroutine(Frames("other", 2));
  eng::log::LogCapture log;
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"other0", "self stops", "other1", "otherend"}));
  EXPECT_TRUE(log.Contains("routine failed: boom"));
  EXPECT_EQ(CoDelegator::RunningCount(), 0u);
}

TEST_F(CoDelegatorTest, NullRoutineIsAnError) {
  eng::log::LogCapture log;
  Routine moved = Frames("m", 1);
  Routine taken = std::move(moved);
  EXPECT_FALSE(CoDelegator::Coroutine(moved));
  EXPECT_FALSE(CoDelegator::Coroutine(Routine{}));
  EXPECT_TRUE(CoDelegator::Coroutine(taken));
  EXPECT_FALSE(CoDelegator::Coroutine(taken));  // already handed over
  EXPECT_EQ(log.Count("routine is null"), 3u);
}

TEST_F(CoDelegatorTest, SecondRunnerIsADuplicateAndRemovesItself) {
  CoDelegator& first = CoDelegator::Instance();
  eng::Node& shared = eng::Scene::Current().CreateNode("Launch");
  shared.AddComponent<FrameMarker>();
  eng::log::LogCapture log;
  shared.AddComponent<CoDelegator>();
  EXPECT_TRUE(log.Contains("has instance destory CoDelegator"));
  EXPECT_EQ(&CoDelegator::Instance(), &first);
  EXPECT_EQ(shared.GetComponent<CoDelegator>(), nullptr);
  EXPECT_NE(shared.GetComponent<FrameMarker>(), nullptr);  // the node and its other behaviour stay
  eng::Node& alone = eng::Scene::Current().CreateNode("Alone");
  alone.AddComponent<CoDelegator>();
  EXPECT_EQ(eng::Scene::Current().FindByPath("Alone"), nullptr);  // a node holding only the duplicate goes
  CoDelegator::Coroutine(Frames("x", 1));
  Frame();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"x0", "Update0", "xend", "Late0"}));
}

}  // namespace
}  // namespace cw
