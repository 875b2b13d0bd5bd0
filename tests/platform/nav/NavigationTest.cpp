#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <vector>

#include "platform/host/FrameDriver.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/NavAgent.hpp"
#include "platform/nav/Navigation.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/time/Time.hpp"

namespace {
using eng::FrameDriver;
using eng::Navigation;

constexpr float kDt = 1.0f / 60;

// A 40 x 40 "Ground" with a wall across the middle: x in [-1, 1], z in [-8, 8].
class NavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Scene::Reset();
    eng::Time::Reset();
    auto& ground = scene().CreateNode("Ground");
    auto& area = ground.AddComponent<eng::NavArea>();
    area.area = "Ground";
    area.size = {40, 0, 40};
    auto& wall = scene().CreateNode("Wall");
    wall.SetPosition({0, 1, 0});
    wall.AddComponent<eng::NavObstacle>().size = {2, 2, 16};
    ASSERT_TRUE(Navigation::Build());
  }
  eng::Scene& scene() { return eng::Scene::Current(); }
  eng::NavAgent& Agent(const char* name, glm::vec3 at, int priority = 50) {
    auto& n = scene().CreateNode(name);
    n.SetPosition(at);
    auto& a = n.AddComponent<eng::NavAgent>();
    a.SetSpeed(5.0f);
    a.SetAvoidancePriority(priority);
    return a;
  }
  static bool InWall(const glm::vec3& p) { return std::abs(p.x) < 1.0f && std::abs(p.z) < 8.0f; }
};

TEST_F(NavigationTest, NearestPointInsideAndOutsideTheRadius) {
  const int ground = eng::NavAreas::Mask("Ground");
  eng::NavHit hit;
  // Over the ground: straight down.
  ASSERT_TRUE(Navigation::SamplePosition({5, 0.1f, 5}, 5.0f, ground, hit));
  EXPECT_NEAR(hit.position.x, 5.0f, 0.05f);
  EXPECT_NEAR(hit.position.z, 5.0f, 0.05f);
  EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
  // Inside the wall the nearest walkable point is on the wall's side, agent radius away.
  ASSERT_TRUE(Navigation::SamplePosition({0.5f, 0.1f, 0}, 5.0f, ground, hit));
  EXPECT_NEAR(hit.position.x, 1.5f, 0.25f);
  // 10 units beyond the edge (the walkable edge is eroded by the agent radius to z ~ 19.5).
  EXPECT_FALSE(Navigation::SamplePosition({0, 0.1f, 30}, 5.0f, ground, hit));
  ASSERT_TRUE(Navigation::SamplePosition({0, 0.1f, 30}, 12.0f, ground, hit));
  EXPECT_NEAR(hit.position.z, 19.5f, 0.3f);
  // Inside the search box but outside the sphere: corner direction, 4.9 along each axis.
  EXPECT_FALSE(Navigation::SamplePosition({24.4f, 0.0f, 24.4f}, 6.0f, ground, hit));
  // An area that no node carries.
  EXPECT_FALSE(Navigation::SamplePosition({5, 0, 5}, 5.0f, eng::NavAreas::Mask("Water") | (1 << 15), hit));
}

TEST_F(NavigationTest, ProjectOntoKeepsThePointAndLogsWhenNothingIsNear) {
  eng::log::LogCapture log;
  const glm::vec3 far(0, 0.1f, 30);
  EXPECT_EQ(Navigation::ProjectOnto(far, "Ground", 5.0f), far);
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].level, eng::log::Level::Info);
  EXPECT_NE(log.Entries()[0].message.find("\"Ground\""), std::string::npos);
  const glm::vec3 near = Navigation::ProjectOnto({3, 0.1f, 3}, "Ground", 5.0f);
  EXPECT_NEAR(near.y, 0.0f, 0.15f);
  EXPECT_EQ(log.Entries().size(), 1u);
}

// Two agents swap sides of the wall, crossing each other's way; neither may cut through it.
TEST_F(NavigationTest, TwoAgentsReachTheirDestinationsAroundTheObstacle) {
  auto& a = Agent("A", {-8, 0, 0}, 0);
  auto& b = Agent("B", {8, 0, 0.5f}, 1);
  const glm::vec3 ta(8, 0, 0.5f), tb(-8, 0, 0);
  a.SetDestination(ta);
  b.SetDestination(tb);
  bool wentThrough = false;
  float minGap = 1e9f;
  int frames = 0;
  auto arrived = [](const eng::NavAgent& ag, glm::vec3 t) {
    const glm::vec3 d = ag.GetNode().position() - t;
    return glm::dot(d, d) < 0.2f;
  };
  for (; frames < 60 * 20 && !(arrived(a, ta) && arrived(b, tb)); ++frames) {
    FrameDriver::Step(kDt);
    wentThrough = wentThrough || InWall(a.GetNode().position()) || InWall(b.GetNode().position());
    minGap = std::min(minGap, glm::distance(a.GetNode().position(), b.GetNode().position()));
  }
  EXPECT_TRUE(arrived(a, ta)) << "A at " << a.GetNode().position().x << ", " << a.GetNode().position().z;
  EXPECT_TRUE(arrived(b, tb)) << "B at " << b.GetNode().position().x << ", " << b.GetNode().position().z;
  EXPECT_FALSE(wentThrough);
  EXPECT_GT(minGap, 0.5f);  // they avoided each other (radii 0.4 each)
  // The way around the 16-unit wall is well over the straight 16 units.
  EXPECT_GT(frames, 60 * 16 / 5);
}

TEST_F(NavigationTest, AgentFacesTravelAndADisabledAgentKeepsItsNode) {
  auto& a = Agent("A", {-15, 0, 12});
  a.SetDestination({15, 0, 12});
  for (int f = 0; f < 60; ++f) FrameDriver::Step(kDt);
  const glm::vec3 fwd = a.GetNode().forward();
  EXPECT_GT(fwd.x, 0.95f);
  a.SetEnabled(false);
  EXPECT_FALSE(a.inCrowd());
  const glm::vec3 stay = a.GetNode().position();
  for (int f = 0; f < 30; ++f) FrameDriver::Step(kDt);
  EXPECT_EQ(a.GetNode().position(), stay);
  // Moved by hand while disabled, it rejoins where it was put and resumes its destination.
  a.GetNode().SetPosition({-15, 0, -12});
  a.SetEnabled(true);
  for (int f = 0; f < 60; ++f) FrameDriver::Step(kDt);
  EXPECT_LT(a.GetNode().position().z, -11.0f);
  EXPECT_GT(a.GetNode().position().x, -14.0f);
}

TEST_F(NavigationTest, StoppedAgentHaltsAndResumes) {
  auto& a = Agent("A", {-15, 0, 12});
  a.SetDestination({15, 0, 12});
  for (int f = 0; f < 30; ++f) FrameDriver::Step(kDt);
  a.SetStopped(true);
  for (int f = 0; f < 60; ++f) FrameDriver::Step(kDt);
  const glm::vec3 held = a.GetNode().position();
  for (int f = 0; f < 30; ++f) FrameDriver::Step(kDt);
  EXPECT_NEAR(glm::distance(a.GetNode().position(), held), 0.0f, 1e-3f);
  a.SetStopped(false);
  for (int f = 0; f < 30; ++f) FrameDriver::Step(kDt);
  EXPECT_GT(a.GetNode().position().x, held.x + 1.0f);
  EXPECT_TRUE(a.Warp({10, 0, -12}));
  EXPECT_NEAR(a.GetNode().position().x, 10.0f, 0.05f);
}

// Head-on on an open stretch: the agent with the lower priority value holds its line and the
// other steps aside, whichever of the two was created first.
TEST_F(NavigationTest, LowerAvoidancePriorityValueHoldsItsLine) {
  const std::pair<int, int> cases[] = {{0, 99}, {99, 0}, {10, 60}};
  for (auto [pa, pb] : cases) {
    SCOPED_TRACE(testing::Message() << "priorities " << pa << " / " << pb);
    SetUp();
    auto& a = Agent("A", {-12, 0, 14}, pa);
    auto& b = Agent("B", {12, 0, 14}, pb);
    a.SetDestination({12, 0, 14});
    b.SetDestination({-12, 0, 14});
    float sideA = 0.0f, sideB = 0.0f;
    for (int f = 0; f < 60 * 8; ++f) {
      FrameDriver::Step(kDt);
      sideA = std::max(sideA, std::abs(a.GetNode().position().z - 14.0f));
      sideB = std::max(sideB, std::abs(b.GetNode().position().z - 14.0f));
    }
    if (pa < pb) EXPECT_LT(sideA, sideB);
    else EXPECT_LT(sideB, sideA);
  }
}

// Walks that the crowd alone leaves blocked for good: agents that hold each other off on a shared
// stand point or meet head-on where only one fits. Each agent must still reach its destination.
struct BlockedWalk {
  const char* name;
  glm::vec3 obstacleCentre, obstacleSize;  // a second obstacle; size 0 for none
  struct Walker {
    glm::vec3 from, to;
    int priority;
    bool walks;  // false: stands where it is, in the crowd, without a destination
  } walkers[2];
};

TEST(NavigationBlockedWalks, EveryWalkerArrivesWithinTheTolerance) {
  const BlockedWalk cases[] = {
      // The site's glass point: one worker comes round the corner to its stand point on the
      // south face while another leaves it for the north-west (found by the checked sim).
      {"round a corner", {0, 0, 0}, {0, 0, 0},
       {{{-3.39f, 0, -0.45f}, {-2.60f, 0, -0.50f}, 0, true}, {{-2.74f, 0, -0.91f}, {-12.93f, 0, 6.44f}, 1, true}}},
      // A gap between two blocks that is one agent wide, walked from both ends.
      {"head-on in a one-agent gap", {-1.5f, 1, -4.1f}, {2.8f, 2, 5.6f},
       {{{-4.5f, 0, -0.7f}, {1.5f, 0, -0.7f}, 0, true}, {{1.5f, 0, -0.7f}, {-4.5f, 0, -0.7f}, 1, true}}},
      // The stand point is taken by an agent that stays in the crowd.
      {"onto a standing agent", {0, 0, 0}, {0, 0, 0},
       {{{-6.0f, 0, -3.0f}, {-2.60f, 0, -0.50f}, 1, true}, {{-2.60f, 0, -0.50f}, {}, 0, false}}},
  };
  for (const BlockedWalk& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Scene::Reset();
    eng::Time::Reset();
    auto& ground = eng::Scene::Current().CreateNode("Ground");
    auto& area = ground.AddComponent<eng::NavArea>();
    area.area = "Ground";
    area.size = {40, 0, 40};
    // The glass point's block as the site lays it out.
    auto& block = eng::Scene::Current().CreateNode("Block");
    block.SetPosition({-1.5f, 1, 1});
    block.AddComponent<eng::NavObstacle>().size = {2.8f, 2, 2.2f};
    if (c.obstacleSize.x > 0) {
      auto& second = eng::Scene::Current().CreateNode("Second");
      second.SetPosition(c.obstacleCentre);
      second.AddComponent<eng::NavObstacle>().size = c.obstacleSize;
    }
    eng::NavMeshSettings settings;
    settings.agentRadius = 0.4f;
    settings.cellSize = 0.25f;
    ASSERT_TRUE(Navigation::Build(settings));
    eng::NavAgent* agents[2];
    for (int i = 0; i < 2; ++i) {
      auto& n = eng::Scene::Current().CreateNode(i == 0 ? "A" : "B");
      n.SetPosition(c.walkers[i].from);
      agents[i] = &n.AddComponent<eng::NavAgent>();
      agents[i]->SetSpeed(5.0f);
      agents[i]->SetAvoidancePriority(c.walkers[i].priority);
      if (c.walkers[i].walks) agents[i]->SetDestination(c.walkers[i].to);
    }
    // Arrived once within the documented tolerance of the destination.
    auto arrived = [&](int i) {
      glm::vec3 d = agents[i]->GetNode().position() - c.walkers[i].to;
      d.y = 0;
      return !c.walkers[i].walks || glm::length(d) <= eng::NavAgent::kArrivedDistance;
    };
    // Passing another agent never means passing through a block.
    auto inside = [](glm::vec3 p, glm::vec3 centre, glm::vec3 size) {
      return size.x > 0 && std::abs(p.x - centre.x) < size.x / 2 && std::abs(p.z - centre.z) < size.z / 2;
    };
    bool throughBlock = false;
    for (int f = 0; f < 60 * 20 && !(arrived(0) && arrived(1)); ++f) {
      FrameDriver::Step(kDt);
      for (auto* a : agents) {
        const glm::vec3 p = a->GetNode().position();
        throughBlock = throughBlock || inside(p, {-1.5f, 1, 1}, {2.8f, 2, 2.2f}) || inside(p, c.obstacleCentre, c.obstacleSize);
      }
    }
    EXPECT_FALSE(throughBlock);
    for (int i = 0; i < 2; ++i) {
      const glm::vec3 at = agents[i]->GetNode().position();
      EXPECT_TRUE(arrived(i)) << "agent " << i << " stuck at " << at.x << ", " << at.z;
    }
  }
}

std::vector<glm::vec3> RunCrowd() {
  eng::Scene::Reset();
  eng::Time::Reset();
  auto& ground = eng::Scene::Current().CreateNode("Ground");
  ground.AddComponent<eng::NavArea>().size = {40, 0, 40};
  Navigation::Build();
  std::vector<eng::NavAgent*> agents;
  for (int i = 0; i < 8; ++i) {
    auto& n = eng::Scene::Current().CreateNode("A");
    n.SetPosition({-15.0f + static_cast<float>(i), 0, -15});
    auto& a = n.AddComponent<eng::NavAgent>();
    a.SetAvoidancePriority(i);
    a.SetDestination({15.0f - static_cast<float>(i) * 2, 0, 15});
    agents.push_back(&a);
  }
  for (int f = 0; f < 300; ++f) FrameDriver::Step(kDt);
  std::vector<glm::vec3> out;
  for (auto* a : agents) out.push_back(a->GetNode().position());
  return out;
}

TEST(NavigationDeterminism, SameFramesGiveTheSamePositions) {
  const auto first = RunCrowd();
  const auto second = RunCrowd();
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
}

// A flat site skips the detail mesh; ground with a step in it must still keep its heights: a
// 0.3 high slab (within maxClimb) joins the ground's region, and only the detail mesh knows where
// its top is.
TEST(NavigationHeights, FlatAndSteppedGroundKeepTheirSurfaceHeights) {
  struct Case {
    const char* name;
    float slabTop;  // 0: no slab, the ground is flat
  };
  for (const Case c : {Case{"flat", 0.0f}, Case{"stepped", 0.3f}}) {
    SCOPED_TRACE(c.name);
    eng::Scene::Reset();
    auto& scene = eng::Scene::Current();
    auto& ground = scene.CreateNode("Ground").AddComponent<eng::NavArea>();
    ground.area = "Ground";
    ground.size = {30, 0, 30};
    if (c.slabTop > 0) {
      auto& slab = scene.CreateNode("Slab");
      slab.SetPosition({6, c.slabTop / 2, 0});
      auto& a = slab.AddComponent<eng::NavArea>();
      a.area = "Ground";
      a.size = {8, c.slabTop, 8};
    }
    ASSERT_TRUE(Navigation::Build());
    eng::NavHit low, high;
    const int mask = eng::NavAreas::Mask("Ground");
    ASSERT_TRUE(Navigation::SamplePosition({-6, 1, 0}, 2.0f, mask, low));
    ASSERT_TRUE(Navigation::SamplePosition({6, 1, 0}, 2.0f, mask, high));
    if (c.slabTop == 0) {
      // The polygons are the plane itself, up to the voxel rounding.
      EXPECT_NEAR(low.position.y, 0.0f, 0.11f);
      EXPECT_NEAR(high.position.y, 0.0f, 0.11f);
    } else {
      // Detail heights sit up to two cell heights above the surface (rounding to voxel tops, and
      // Recast lifts detail vertices by one), but the step between the two is kept.
      EXPECT_NEAR(low.position.y, 0.0f, 0.21f);
      EXPECT_NEAR(high.position.y, c.slabTop, 0.21f);
      EXPECT_NEAR(high.position.y - low.position.y, c.slabTop, 0.11f);
    }
  }
}

}  // namespace

// A facility placed on a built site: only the tiles under its footprint are rebuilt, the result
// is the mesh a full build makes of the same scene, and an agent walking across keeps walking
// (it stays in the crowd) and goes round the new obstacle.
TEST_F(NavigationTest, RefreshRebuildsTheTouchedTilesAsAFullBuildWould) {
  auto& walker = Agent("Walker", {-8, 0, -12});
  const glm::vec3 target(8, 0, -12);
  walker.SetDestination(target);
  for (int f = 0; f < 30; ++f) FrameDriver::Step(kDt);
  ASSERT_TRUE(walker.inCrowd());

  // A block across the walker's way, at the far end of the wall.
  auto& block = scene().CreateNode("Block");
  block.SetPosition({4, 1, -12});
  block.AddComponent<eng::NavObstacle>().size = {2, 2, 6};
  int rebuilt = -1;
  {
    eng::log::LogCapture log;
    ASSERT_TRUE(Navigation::Refresh());
    for (const auto& m : log.Messages())
      if (std::sscanf(m.c_str(), "Navigation: %d tiles rebuilt", &rebuilt) == 1) break;
  }
  // 40 x 40 units at 0.2 per cell make 7 x 7 tiles of 32 cells; the block's footprint and border
  // reach two columns and two rows of them.
  EXPECT_GT(rebuilt, 0);
  EXPECT_LE(rebuilt, 6);
  EXPECT_TRUE(walker.inCrowd());

  const glm::vec3 pairs[][2] = {{{-8, 0, -12}, {8, 0, -12}}, {{-15, 0, 15}, {15, 0, -15}}, {{3, 0, -16}, {5, 0, -8}}};
  std::vector<std::vector<glm::vec3>> refreshed;
  for (const auto& p : pairs) {
    glm::vec3 corners[64];
    refreshed.emplace_back(corners, corners + Navigation::FindPath(p[0], p[1], corners, 64));
  }
  bool entered = false;
  for (int f = 0; f < 60 * 20 && glm::distance(walker.GetNode().position(), target) > 0.3f; ++f) {
    FrameDriver::Step(kDt);
    const glm::vec3 at = walker.GetNode().position();
    entered = entered || (std::abs(at.x - 4) < 1 && std::abs(at.z + 12) < 3);
  }
  EXPECT_LT(glm::distance(walker.GetNode().position(), target), 0.3f);
  EXPECT_FALSE(entered);

  ASSERT_TRUE(Navigation::Build(Navigation::Settings()));
  for (std::size_t i = 0; i < std::size(pairs); ++i) {
    glm::vec3 corners[64];
    const std::vector<glm::vec3> full(corners, corners + Navigation::FindPath(pairs[i][0], pairs[i][1], corners, 64));
    EXPECT_EQ(refreshed[i], full) << "pair " << i;
  }
}

// A spread build makes its tiles over the first frames; a query before it is done finishes it,
// so nobody sees part of a mesh.
TEST_F(NavigationTest, ASpreadBuildIsCompleteForWhoeverAsks) {
  ASSERT_TRUE(Navigation::BuildSpread(Navigation::Settings()));
  eng::NavHit hit;
  EXPECT_TRUE(Navigation::SamplePosition({15, 0, 15}, 1.0f, eng::NavAreas::Mask("Ground"), hit));
  glm::vec3 corners[64];
  EXPECT_GT(Navigation::FindPath({-15, 0, -15}, {15, 0, 15}, corners, 64), 1);

  ASSERT_TRUE(Navigation::BuildSpread(Navigation::Settings()));
  for (int f = 0; f < 49 / Navigation::kTilesPerFrame + 1; ++f) FrameDriver::Step(kDt);
  auto& walker = Agent("Walker", {-8, 0, 0});
  walker.SetDestination({8, 0, 0});
  for (int f = 0; f < 60 * 10; ++f) FrameDriver::Step(kDt);
  EXPECT_LT(glm::distance(walker.GetNode().position(), glm::vec3(8, 0, 0)), 0.3f);
}
