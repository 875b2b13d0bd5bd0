/*
 * Sends press, move and release through the pointer router and checks which box counts a tap; the
 * last test casts rays at box colliders directly. Each test starts from a new scene and an empty
 * router, with two boxes at x = -4 and x = 4. Points on the boxes are projected through the main
 * camera instead of being written as fixed screen positions.
 */
#include <gtest/gtest.h>

#include "platform/camera/Camera.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/scene/Scene.hpp"

namespace {
using eng::PointerPhase;
using eng::PointerRouter;

class Counter : public eng::ComponentOf<Counter, eng::TapReceiver> {
 public:
  std::string_view TypeName() const override { return "Counter"; }
  void OnTap() override { ++taps; }
  int taps = 0;
};

class Blocker : public eng::PointerConsumer {
 public:
  // Takes whatever press it is offered, so consumers asked later do not see the gesture.
  bool OnPress(const eng::PointerEvent&) override { return true; }
};

// An orthographic camera looking straight down at two boxes on the ground.
class TapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Scene::Reset();
    PointerRouter::Reset();
    auto& cam = scene().CreateNode("Camera");
    cam.SetPosition({0, 20, 0});
    cam.SetLocalEulerAngles({90, 0, 0});
    cam.AddComponent<eng::Camera>().SetMain();
    a_ = &Box("A", {-4, 0, 0});
    b_ = &Box("B", {4, 0, 0});
  }
  eng::Scene& scene() { return eng::Scene::Current(); }
  Counter& Box(const char* name, glm::vec3 at) {
    auto& n = scene().CreateNode(name);
    n.SetPosition(at);
    // The size is the full width: box A spans x from -5 to -3.
    n.AddComponent<eng::BoxCollider>().size = {2, 2, 2};
    return n.AddComponent<Counter>();
  }
  glm::vec2 ScreenOf(const Counter& c) { return glm::vec2(eng::Camera::Main()->WorldToScreenPoint(c.GetNode().position())); }
  void Gesture(glm::vec2 press, glm::vec2 release) {
    PointerRouter::Dispatch({PointerPhase::Press, press});
    // For a gesture from A to B the midpoint falls on the origin, over neither box.
    PointerRouter::Dispatch({PointerPhase::Move, (press + release) * 0.5f});
    PointerRouter::Dispatch({PointerPhase::Release, release});
  }
  Counter* a_ = nullptr;
  Counter* b_ = nullptr;
};

TEST_F(TapTest, PressAndReleaseOnTheSameColliderTaps) {
  Gesture(ScreenOf(*a_), ScreenOf(*a_) + glm::vec2(3, -2));
  EXPECT_EQ(a_->taps, 1);
  EXPECT_EQ(b_->taps, 0);
}

TEST_F(TapTest, GestureFromOneColliderToAnotherDoesNothing) {
  Gesture(ScreenOf(*a_), ScreenOf(*b_));
  Gesture(ScreenOf(*b_), ScreenOf(*a_));
  Gesture(ScreenOf(*a_), glm::vec2(1, 1));  // released on empty ground
  EXPECT_EQ(a_->taps, 0);
  EXPECT_EQ(b_->taps, 0);
}

TEST_F(TapTest, InterfaceTakesThePressFirstAndDisabledReceiversIgnoreTaps) {
  Blocker ui;
  PointerRouter::Add(ui, PointerRouter::kInterface);
  PointerRouter::Tap(ScreenOf(*a_));
  EXPECT_EQ(a_->taps, 0);
  // With the blocker gone, the next zero can only come from the disabled receiver.
  PointerRouter::Remove(ui);
  a_->SetEnabled(false);
  PointerRouter::Tap(ScreenOf(*a_));
  EXPECT_EQ(a_->taps, 0);
  // The receiver is switched on again so that the last zero is down to the disabled collider
  // alone.
  a_->SetEnabled(true);
  a_->GetNode().GetComponent<eng::BoxCollider>()->SetEnabled(false);
  PointerRouter::Tap(ScreenOf(*a_));
  EXPECT_EQ(a_->taps, 0);
}

TEST_F(TapTest, RaycastFindsTheNearestOfRotatedAndScaledBoxes) {
  // A tall, scaled, turned box in front of B along a horizontal ray from the left.
  auto& wall = scene().CreateNode("Wall");
  wall.SetPosition({1, 0, 0});
  wall.SetLocalEulerAngles({0, 45, 0});
  wall.SetLocalScale({1, 1, 3});
  // Size times scale gives a slab 0.5 x 4 x 3, turned 45 degrees around x = 1.
  wall.AddComponent<eng::BoxCollider>().size = {0.5f, 4, 1};
  eng::RaycastHit hit;
  ASSERT_TRUE(eng::Physics::Raycast({{-10, 0, 0.2f}, {1, 0, 0}}, hit));
  EXPECT_EQ(hit.collider, a_->GetNode().GetComponent<eng::BoxCollider>());
  // From x = -10 to A's near face at -4 - 1 = -5.
  EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
  // Starts beyond A, so only the wall and B lie ahead. The wall's front face is met before its
  // centre, hence a hit below x = 1.
  ASSERT_TRUE(eng::Physics::Raycast({{0, 0, 0.2f}, {1, 0, 0}}, hit));
  EXPECT_EQ(&hit.collider->GetNode(), &wall);
  EXPECT_LT(hit.point.x, 1.0f);
  // Starts at y = 5 going up, above the wall's top at y = 2, so there is nothing to hit.
  EXPECT_FALSE(eng::Physics::Raycast({{0, 5, 0}, {0, 1, 0}}, hit));
  // The first ray again, but its limit of 4 ends short of A's face at distance 5.
  EXPECT_FALSE(eng::Physics::Raycast({{-10, 0, 0.2f}, {1, 0, 0}}, hit, 4.0f));
}

}  // namespace
