/*
 * Checks the scene graph mostly by recording which hooks run and in what order. A small component
 * writes "tag:Hook" strings into one shared list, and the tests compare that list, or node
 * positions and lookups, after changing the scene and driving frames with FrameDriver::Step. The
 * scene, the clock and the list are process-wide, so the fixture resets them before each test.
 * Several tests clear the list again after their setup, so the comparison covers just the step
 * being checked.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <string>
#include <vector>

#include "platform/host/FrameDriver.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/time/Time.hpp"

namespace {

std::vector<std::string> g_events;

class Recorder : public eng::ComponentOf<Recorder, eng::Behaviour> {
 public:
  // Tells recorders apart in the shared list. Instantiate must copy it, which the template test
  // checks through "t:Awake".
  std::string tag = "r";
  std::string_view TypeName() const override { return "Recorder"; }
  void Awake() override { g_events.push_back(tag + ":Awake"); }
  void OnEnable() override { g_events.push_back(tag + ":OnEnable"); }
  void OnDisable() override { g_events.push_back(tag + ":OnDisable"); }
  void Start() override { g_events.push_back(tag + ":Start"); }
  void Update() override { g_events.push_back(tag + ":Update"); }
  void LateUpdate() override { g_events.push_back(tag + ":LateUpdate"); }
  void OnDestroy() override { g_events.push_back(tag + ":OnDestroy"); }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Scene::Reset();
    eng::Time::Reset();
    // Cleared last, so anything a hook might write while the old scene is reset is dropped too.
    g_events.clear();
  }
  eng::Scene& scene() { return eng::Scene::Current(); }
};

TEST_F(SceneTest, HooksRunInEngineOrder) {
  auto& node = scene().CreateNode("A");
  node.AddComponent<Recorder>();
  // Awake and OnEnable run inside AddComponent, before any frame; Start waits for the first Step.
  EXPECT_EQ(g_events, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
  g_events.clear();
  eng::FrameDriver::Step(1.0f / 60);
  eng::FrameDriver::Step(1.0f / 60);
  // Start runs once, ahead of the first Update, so the second step adds only Update and
  // LateUpdate.
  EXPECT_EQ(g_events, (std::vector<std::string>{"r:Start", "r:Update", "r:LateUpdate", "r:Update", "r:LateUpdate"}));
}

TEST_F(SceneTest, InactiveParentDefersAwakeUntilActivated) {
  auto& parent = scene().CreateNode("P");
  parent.SetActive(false);
  auto& child = parent.AddChild("C");
  child.AddComponent<Recorder>();
  EXPECT_TRUE(g_events.empty());
  EXPECT_FALSE(child.activeInHierarchy());
  // The child's own flag stays true: it is inactive only through its parent, so activating the
  // parent is enough to wake it.
  EXPECT_TRUE(child.activeSelf());
  parent.SetActive(true);
  EXPECT_EQ(g_events, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
  parent.SetActive(false);
  EXPECT_EQ(g_events.back(), "r:OnDisable");
}

TEST_F(SceneTest, ReparentKeepsWorldPositionOnlyWhenAsked) {
  auto& a = scene().CreateNode("A");
  a.SetLocalPosition({10, 0, 0});
  a.SetLocalScale(glm::vec3(2.0f));
  auto& b = scene().CreateNode("B");
  b.SetLocalPosition({1, 2, 3});
  b.SetParent(&a, true);
  EXPECT_NEAR(b.position().x, 1.0f, 1e-5f);
  // Keeping world x = 1 under a parent at 10 with scale 2 needs local x = (1 - 10) / 2 = -4.5.
  EXPECT_NEAR(b.localPosition().x, -4.5f, 1e-5f);
  auto& c = scene().CreateNode("C");
  c.SetLocalPosition({1, 0, 0});
  c.SetParent(&a, false);
  // Without keeping the world position, local x = 1 is reread under the parent: 10 + 2 * 1 = 12.
  EXPECT_NEAR(c.position().x, 12.0f, 1e-5f);
}

TEST_F(SceneTest, FindByPathAndSiblingOrder) {
  auto& root = scene().CreateNode("Root");
  auto& x = root.AddChild("X");
  x.AddChild("Y").AddChild("Z");
  auto& w = root.AddChild("W");
  EXPECT_EQ(root.Find("X/Y/Z")->name(), "Z");
  // A path that breaks off partway gives null, not the deepest node that matched.
  EXPECT_EQ(root.Find("X/Q"), nullptr);
  EXPECT_EQ(root.Find(""), &root);
  w.SetSiblingIndex(0);
  EXPECT_EQ(root.GetChild(0), &w);
  // Moving W to the front pushes X from index 0 to 1.
  EXPECT_EQ(x.GetSiblingIndex(), 1);
  // A scene path starts with the root's own name, while Node::Find starts below the node it is
  // called on.
  EXPECT_EQ(scene().FindByPath("Root/X/Y")->name(), "Y");
}

TEST_F(SceneTest, DestroyRunsHooksAndWeakReferencesExpire) {
  auto& node = scene().CreateNode("D");
  auto& rec = node.AddComponent<Recorder>();
  eng::Weak<eng::Node> weakNode(&node);
  eng::Weak<Recorder> weakRec(&rec);
  g_events.clear();
  scene().Destroy(node);
  EXPECT_EQ(g_events, (std::vector<std::string>{"r:OnDisable", "r:OnDestroy"}));
  // Both weak references are already empty when Destroy returns, before another frame has run.
  EXPECT_FALSE(weakNode);
  EXPECT_FALSE(weakRec);
  EXPECT_EQ(scene().FindBehaviour<Recorder>(), nullptr);
  eng::FrameDriver::Step(0.016f);
  EXPECT_TRUE(scene().roots().empty());
}

TEST_F(SceneTest, InstantiateCopiesTemplateWithLocalPlacement) {
  auto templ = eng::Node::CreateDetached("T");
  templ->SetLocalPosition({5, 0, 0});
  templ->AddChild("Part").SetLocalEulerAngles({0, 90, 0});
  templ->AddComponent<Recorder>().tag = "t";
  EXPECT_TRUE(g_events.empty());  // templates never run hooks
  auto& parent = scene().CreateNode("P");
  // The parent is offset so that local and world differ: the copy must keep local (5, 0, 0) rather
  // than be shifted to hold its old world point.
  parent.SetLocalPosition({0, 0, 1});
  auto& copy = scene().Instantiate(*templ, &parent);
  EXPECT_EQ(copy.localPosition(), glm::vec3(5, 0, 0));
  EXPECT_NEAR(copy.Find("Part")->localEulerAngles().y, 90.0f, 1e-3f);
  EXPECT_EQ(g_events, (std::vector<std::string>{"t:Awake", "t:OnEnable"}));
  EXPECT_NE(copy.GetComponent<Recorder>(), templ->GetComponent<Recorder>());
}

TEST_F(SceneTest, EulerRoundTrip) {
  for (glm::vec3 e : {glm::vec3(0, 0, 0), glm::vec3(30, 45, 60), glm::vec3(0, 270, 0), glm::vec3(350, 10, 20)}) {
    const glm::vec3 back = eng::EulerDegreesFromQuat(eng::QuatFromEulerDegrees(e));
    const glm::quat a = eng::QuatFromEulerDegrees(e), b = eng::QuatFromEulerDegrees(back);
    // Compares rotations, not angles, because different angle triples can describe the same turn.
    // A quaternion and its negation are the same rotation too, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
  }
}

TEST_F(SceneTest, PhaseCallbacksMayAddOthersAndRemoveThemselvesWhileRunning) {
  // The running callback captures enough state to live outside small-buffer storage, and adds
  // enough callbacks to force the container to grow while it runs.
  std::vector<int> order;
  // Declared before the lambda, which captures it by reference; the id is assigned when
  // AddPhaseCallback returns, well before the Step that reads it.
  int selfId = 0;
  const std::string big(64, 'x');
  selfId = scene().AddPhaseCallback(eng::FramePhase::AfterUpdate, [&, big] {
    for (int i = 0; i < 100; ++i) scene().AddPhaseCallback(eng::FramePhase::Late, [&order, i] { order.push_back(i); });
    scene().RemovePhaseCallback(selfId);
    // Reads captured state after the callback has removed itself, so the callable must stay alive
    // until it returns.
    order.push_back(static_cast<int>(big.size()));
  });
  eng::FrameDriver::Step(1.0f / 60);
  // One entry from the callback plus 100 from those it added: Late comes after AfterUpdate, so
  // they already run in this same frame, in the order they were added.
  ASSERT_EQ(order.size(), 101u);
  EXPECT_EQ(order.front(), 64);
  EXPECT_EQ(order.back(), 99);
  order.clear();
  eng::FrameDriver::Step(1.0f / 60);
  EXPECT_EQ(order.size(), 100u);  // the self-removed one is gone, the added ones stay
}

}  // namespace

namespace {
// Code still holding a node destroyed earlier in the frame may add to it before the memory goes.
// What it adds dies with the node: no hooks run and no registration outlives the frame.
TEST_F(SceneTest, WhatIsAddedToADestroyedNodeDiesWithIt) {
  auto& doomed = scene().CreateNode("Doomed");
  auto& mover = scene().CreateNode("Mover");
  mover.AddComponent<Recorder>().tag = "m";
  scene().Destroy(doomed);
  g_events.clear();
  doomed.AddComponent<Recorder>().tag = "added";
  doomed.AddChild("Child").AddComponent<Recorder>().tag = "child";
  // Moving a live node under the destroyed one ends it as well. Its recorder was awake, so it gets
  // OnDisable and OnDestroy at once, while the two recorders added after the destruction never
  // woke and log nothing.
  mover.SetParent(&doomed);
  EXPECT_EQ(g_events, (std::vector<std::string>{"m:OnDisable", "m:OnDestroy"}));
  EXPECT_EQ(scene().BehaviourCount(), 0u);
  eng::FrameDriver::Step(0.1f);
  eng::FrameDriver::Step(0.1f);  // the sanitizer build catches a stale registration here
  EXPECT_EQ(scene().BehaviourCount(), 0u);
  EXPECT_TRUE(scene().roots().empty());
}
// The scene calls only the frame hooks a kind has; a kind derived from another without a
// ComponentOf of its own keeps every hook it adds, and creation order holds across kinds.
class LateOnly : public eng::ComponentOf<LateOnly, eng::Behaviour> {
 public:
  std::string_view TypeName() const override { return "LateOnly"; }
  void LateUpdate() override { g_events.push_back("late:LateUpdate"); }
};
// Overrides no frame hook, so its mask is 0 and a step must leave no trace of it.
class Silent : public eng::ComponentOf<Silent, eng::Behaviour> {
 public:
  std::string_view TypeName() const override { return "Silent"; }
};
// Replaces Recorder's Update and inherits its other hooks, so a step must show b:LoudUpdate in
// place of b:Update and still show b:LateUpdate.
class LoudRecorder : public Recorder {
 public:
  void Update() override { g_events.push_back(tag + ":LoudUpdate"); }
};

TEST_F(SceneTest, EachKindGetsTheHooksItHasInCreationOrder) {
  EXPECT_EQ(Silent{}.FrameHooks(), 0u);
  EXPECT_EQ(LateOnly{}.FrameHooks(), unsigned{eng::kHookLateUpdate});
  auto& node = scene().CreateNode("A");
  node.AddComponent<Recorder>().tag = "a";
  node.AddComponent<Silent>();
  node.AddComponent<LateOnly>();
  node.AddComponent<LoudRecorder>().tag = "b";
  g_events.clear();
  eng::FrameDriver::Step(1.0f / 60);
  // Each phase finishes for all components before the next begins: both Starts, then both Updates,
  // then the LateUpdates. Within a phase creation order decides, which puts LateOnly between the
  // two recorders although its kind differs.
  EXPECT_EQ(g_events, (std::vector<std::string>{"a:Start", "b:Start", "a:Update", "b:LoudUpdate", "a:LateUpdate",
                                                "late:LateUpdate", "b:LateUpdate"}));
}

// Under a parent that only moves, SetPosition subtracts instead of inverting the parent's matrix:
// it must land on exactly what the inverse gives. Turned or scaled parents keep the inverse.
TEST_F(SceneTest, SetPositionUnderAParentLandsOnTheWorldPoint) {
  struct Case {
    glm::vec3 position, euler, scale;
  };
  // The first two parents only move, so they take the subtraction; the turned one and the scaled
  // one need the inverse. For the second, local x is 7.1 + 12.3 = 19.4; for the scaled one it is
  // (7.1 - 3) / 2 = 2.05.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
      {{-12.3f, 0.5f, 40.7f}, {0, 0, 0}, {1, 1, 1}},
      {{3, 0, -2}, {0, 35, 0}, {1, 1, 1}},
      {{3, 0, -2}, {0, 0, 0}, {2, 2, 2}},
  };
  const glm::vec3 world(7.1f, 0.05f, -3.3f);
  for (const Case& c : cases) {
    auto& parent = scene().CreateNode("P");
    parent.SetLocalPosition(c.position);
    parent.SetLocalEulerAngles(c.euler);
    parent.SetLocalScale(c.scale);
    auto& child = parent.AddChild("C");
    child.SetPosition(world);
    const glm::vec3 viaInverse(glm::inverse(parent.LocalToWorld()) * glm::vec4(world, 1.0f));
    EXPECT_NEAR(glm::distance(child.position(), world), 0.0f, 1e-5f);
    // Exact equality is asked only where the shortcut applies, since there it must not differ from
    // the inverse by even a rounding step. The other parents are held to the distance tolerance
    // above.
    if (c.euler == glm::vec3(0) && c.scale == glm::vec3(1)) {
      EXPECT_EQ(child.localPosition(), viaInverse);
    }
  }
}

}  // namespace
