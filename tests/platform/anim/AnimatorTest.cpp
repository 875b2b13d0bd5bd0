#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/anim/Animator.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefab/Prefab.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/time/Time.hpp"

namespace {
using eng::FrameDriver;

// A worker-like character: looping Idle and Run, a one-shot Hire that returns to Idle, and a
// "working" clip that lifts the child "Arm" from y 0 to y 4 over 2 s.
constexpr const char* kCharacter = R"({
  "name": "Worker",
  "children": [{"name": "Arm"}],
  "components": [{
    "type": "Animator",
    "clips": [
      {"name": "idle", "length": 1, "loop": true,
       "tracks": [{"path": "Arm", "property": "localScale", "keys": [[0, 1], [1, 1]]}]},
      {"name": "run", "length": 0.5, "loop": true,
       "tracks": [{"path": "Arm", "property": "localRotation", "keys": [[0, [0, 0, 0]], [0.5, [0, 90, 0]]]}]},
      {"name": "hire", "length": 1, "loop": false,
       "tracks": [{"path": "Arm", "property": "localPosition", "keys": [[0, [0, 0, 0]], [1, [0, 1, 0]]]}]},
      {"name": "working", "length": 2, "loop": true,
       "tracks": [{"path": "Arm", "property": "localPosition", "keys": [[0, [0, 0, 0]], [2, [0, 4, 0]]]}]}
    ],
    "states": [
      {"name": "Idle", "clip": "idle"}, {"name": "Run", "clip": "run"},
      {"name": "Hire", "clip": "hire"}, {"name": "working", "clip": "working"}
    ],
    "transitions": [
      {"from": "Any", "to": "Idle", "trigger": "Idle"},
      {"from": "Any", "to": "Run", "trigger": "Run"},
      {"from": "Any", "to": "Hire", "trigger": "Hire"},
      {"from": "Hire", "to": "Idle", "exitTime": 1}
    ]
  }]
})";

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Scene::Reset();
    eng::Time::Reset();
    eng::RegisterBuiltinComponents();
    eng::PrefabReport report;
    templ_ = eng::PrefabLoader::FromText(kCharacter, "worker.json", report);
    ASSERT_TRUE(templ_);
    ASSERT_TRUE(report.clean());
    node_ = &eng::Scene::Current().Instantiate(*templ_, nullptr);
    anim_ = node_->GetComponent<eng::Animator>();
    arm_ = node_->Find("Arm");
  }
  std::unique_ptr<eng::Node> templ_;
  eng::Node* node_ = nullptr;
  eng::Node* arm_ = nullptr;
  eng::Animator* anim_ = nullptr;
};

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionItFires) {
  EXPECT_TRUE(anim_->IsInState("Idle"));
  anim_->SetTrigger("Hire");
  FrameDriver::Step(0.1f);
  EXPECT_TRUE(anim_->IsInState("Hire"));
  EXPECT_FALSE(anim_->IsTriggerSet("Hire"));
  // Hire runs out and falls back to Idle by exit time; the old trigger must not fire again.
  for (int f = 0; f < 12; ++f) FrameDriver::Step(0.1f);
  EXPECT_TRUE(anim_->IsInState("Idle"));
  for (int f = 0; f < 5; ++f) FrameDriver::Step(0.1f);
  EXPECT_TRUE(anim_->IsInState("Idle"));
  // A reset before the step cancels it; a trigger with no step waiting stays set.
  anim_->SetTrigger("Run");
  anim_->ResetTrigger("Run");
  FrameDriver::Step(0.1f);
  EXPECT_TRUE(anim_->IsInState("Idle"));
}

TEST_F(AnimatorTest, PlayAtNormalizedTimeShowsThatMomentAndSpeedScales) {
  anim_->Play("working", 0, 0.25f);
  FrameDriver::Step(0.1f);
  EXPECT_FLOAT_EQ(arm_->localPosition().y, 1.0f);  // exactly a quarter, not advanced by the frame
  FrameDriver::Step(0.5f / 2);                      // 0.25 s
  EXPECT_FLOAT_EQ(arm_->localPosition().y, 1.5f);
  anim_->speed = 2.0f;
  FrameDriver::Step(0.25f);  // 0.5 s of clip
  EXPECT_FLOAT_EQ(arm_->localPosition().y, 2.5f);
  // Looping: 1.25 s past the 1.25 s mark wraps to 0.5 s.
  anim_->speed = 1.0f;
  for (int f = 0; f < 5; ++f) FrameDriver::Step(0.25f);
  EXPECT_NEAR(arm_->localPosition().y, 1.0f, 1e-4f);
}

TEST_F(AnimatorTest, ReactivationRestartsTheDefaultStateWithTriggersCleared) {
  anim_->SetTrigger("Run");
  FrameDriver::Step(0.1f);
  ASSERT_TRUE(anim_->IsInState("Run"));
  anim_->SetTrigger("Hire");
  node_->SetActive(false);
  node_->SetActive(true);
  EXPECT_TRUE(anim_->IsInState("Idle"));
  FrameDriver::Step(0.1f);
  EXPECT_TRUE(anim_->IsInState("Idle"));
}

// A pool hands out a character and tells it what to play before (or while) it is switched on: that
// order must win over the rest pose that enabling restarts.
TEST_F(AnimatorTest, PlayBeforeEnableIsWhatPlaysOnceEnabled) {
  enum class Wait { FirstActivation, Reactivation, ComponentEnable };
  for (Wait wait : {Wait::FirstActivation, Wait::Reactivation, Wait::ComponentEnable}) {
    SCOPED_TRACE(static_cast<int>(wait));
    eng::Node& pool = eng::Scene::Current().CreateNode("Pool");
    pool.SetActive(wait != Wait::FirstActivation);
    eng::Node& worker = eng::Scene::Current().Instantiate(*templ_, &pool);
    auto* anim = worker.GetComponent<eng::Animator>();
    if (wait == Wait::Reactivation) worker.SetActive(false);
    if (wait == Wait::ComponentEnable) anim->SetEnabled(false);
    anim->Play("working", 0, 0.25f);
    if (wait == Wait::FirstActivation) pool.SetActive(true);
    if (wait == Wait::Reactivation) worker.SetActive(true);
    if (wait == Wait::ComponentEnable) anim->SetEnabled(true);
    EXPECT_TRUE(anim->IsInState("working"));
    FrameDriver::Step(0.1f);
    EXPECT_TRUE(anim->IsInState("working"));
    EXPECT_FLOAT_EQ(worker.Find("Arm")->localPosition().y, 1.0f);
    // Only once: the next activation starts at rest again.
    worker.SetActive(false);
    worker.SetActive(true);
    EXPECT_TRUE(anim->IsInState("Idle"));
  }
}

TEST(AnimatorPrefab, ReportsMistakesWithFileAndNodePath) {
  eng::Scene::Reset();
  eng::RegisterBuiltinComponents();
  eng::log::LogCapture log;
  eng::PrefabReport report;
  auto n = eng::PrefabLoader::FromText(R"({"name": "Lift", "children": [{"name": "Car", "components": [{"type": "Animator",
      "clips": [{"name": "up", "lenght": 2, "tracks": [{"path": "P", "property": "scale", "keys": [[0, 1]]}]}],
      "states": [{"name": "Lift2", "clip": "down"}],
      "transitions": [{"from": "Nowhere", "to": "Lift2", "trigger": "Lift2"}]}]}]})",
                                       "env.json", report);
  ASSERT_TRUE(n);
  std::vector<std::string> messages;
  for (const auto& i : report.issues()) {
    EXPECT_EQ(i.file, "env.json");
    EXPECT_EQ(i.nodePath, "Lift/Car");
    messages.push_back(i.message);
  }
  auto has = [&](const std::string& part) {
    return std::any_of(messages.begin(), messages.end(), [&](const std::string& m) { return m.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(has("unknown field \"lenght\""));
  EXPECT_TRUE(has("\"property\" must be"));
  EXPECT_TRUE(has("no clip named \"down\""));
  EXPECT_TRUE(has("unknown state"));
}

}  // namespace

// A "back to Idle" rule from any state by exit time alone: it must bring Run back once and then
// leave Idle playing, unless the author asked for Idle to restart itself at that moment.
TEST(AnimatorExitTime, FromAnyByExitTimeFiresOnceAndReentersOnlyWhenAllowed) {
  struct Case {
    const char* selfField;
    float idleTimeAfter7Frames;  // normalised; 0.1 s frames on a 1 s clip
  };
  const Case cases[] = {
      {"", 0.7f},                              // Idle keeps playing past the exit time
      {R"(, "canTransitionToSelf": false)", 0.7f},
      {R"(, "canTransitionToSelf": true)", 0.2f},  // restarts once at 0.5, then plays on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selfField);
    eng::Scene::Reset();
    eng::Time::Reset();
    eng::RegisterBuiltinComponents();
    const std::string text = std::string(R"({"name": "W", "children": [{"name": "Arm"}], "components": [{"type": "Animator",
        "clips": [{"name": "idle", "length": 1, "loop": true,
                   "tracks": [{"path": "Arm", "property": "localPosition", "keys": [[0, [0, 0, 0]], [1, [0, 1, 0]]]}]},
                  {"name": "run", "length": 1, "loop": true,
                   "tracks": [{"path": "Arm", "property": "localScale", "keys": [[0, 1], [1, 2]]}]}],
        "states": [{"name": "Idle", "clip": "idle"}, {"name": "Run", "clip": "run"}],
        "defaultState": "Run",
        "transitions": [{"from": "Any", "to": "Idle", "exitTime": 0.45)") +
                             c.selfField + "}]}]}";
    eng::PrefabReport report;
    auto templ = eng::PrefabLoader::FromText(text, "w.json", report);
    ASSERT_TRUE(templ);
    ASSERT_TRUE(report.clean());
    eng::Node& node = eng::Scene::Current().Instantiate(*templ, nullptr);
    auto* anim = node.GetComponent<eng::Animator>();
    for (int f = 0; f < 5; ++f) FrameDriver::Step(0.1f);
    ASSERT_TRUE(anim->IsInState("Idle"));
    EXPECT_NEAR(anim->normalizedTime(), 0.0f, 1e-5f);
    for (int f = 0; f < 7; ++f) FrameDriver::Step(0.1f);
    EXPECT_TRUE(anim->IsInState("Idle"));
    EXPECT_NEAR(anim->normalizedTime(), c.idleTimeAfter7Frames, 1e-4f);
    EXPECT_NEAR(node.Find("Arm")->localPosition().y, c.idleTimeAfter7Frames, 1e-4f);
  }
}

// A state that poses nothing and leaves only on a trigger is skipped while no trigger is set;
// one that may leave without a trigger (an exit time, even on a clip-less or trackless state)
// must still be stepped.
TEST(AnimatorStillStates, OnlyStatesThatWaitForATriggerAloneAreSkipped) {
  struct Case {
    const char* name;
    const char* parkedClip;  // the default state's clip field
    const char* leave;       // the transition out of it
    bool leavesAtOnce;
  };
  const Case cases[] = {
      {"no clip, trigger", "", R"({"from": "Parked", "to": "Run", "trigger": "Go"})", false},
      {"trackless clip, trigger", R"(, "clip": "empty")", R"({"from": "Parked", "to": "Run", "trigger": "Go"})", false},
      {"no clip, exit time", "", R"({"from": "Parked", "to": "Run", "exitTime": 0})", true},
      {"trackless clip, exit time from any", R"(, "clip": "empty")", R"({"from": "Any", "to": "Run", "exitTime": 0.5})", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Scene::Reset();
    eng::Time::Reset();
    eng::RegisterBuiltinComponents();
    const std::string text = std::string(R"({"name": "W", "children": [{"name": "Arm"}], "components": [{"type": "Animator",
        "clips": [{"name": "empty", "length": 1, "loop": true},
                  {"name": "run", "length": 1, "loop": true,
                   "tracks": [{"path": "Arm", "property": "localPosition", "keys": [[0, [0, 0, 0]], [1, [0, 1, 0]]]}]}],
        "states": [{"name": "Parked")") + c.parkedClip + R"(}, {"name": "Run", "clip": "run"}],
        "triggers": ["Go"], "transitions": [)" + c.leave + "]}]}";
    eng::PrefabReport report;
    auto templ = eng::PrefabLoader::FromText(text, "w.json", report);
    ASSERT_TRUE(templ);
    ASSERT_TRUE(report.clean());
    eng::Node& node = eng::Scene::Current().Instantiate(*templ, nullptr);
    auto* anim = node.GetComponent<eng::Animator>();
    for (int f = 0; f < 10; ++f) FrameDriver::Step(0.1f);
    EXPECT_EQ(anim->IsInState("Run"), c.leavesAtOnce);
    if (c.leavesAtOnce) continue;
    EXPECT_EQ(node.Find("Arm")->localPosition(), glm::vec3(0.0f));
    anim->SetTrigger("Go");
    FrameDriver::Step(0.1f);
    FrameDriver::Step(0.25f);
    EXPECT_TRUE(anim->IsInState("Run"));
    EXPECT_NEAR(node.Find("Arm")->localPosition().y, 0.25f, 1e-5f);
  }
}
