// Tapping a scene object and pressing a button go through the pointer, so whatever covers the
// target for a player covers it for a script too.
#include <gtest/gtest.h>

#include "game/World.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"
#include "player/PlayerOps.hpp"

namespace {

using cw::player::Outcome;

class Counter : public eng::ComponentOf<Counter, eng::TapReceiver> {
 public:
  std::string_view TypeName() const override { return "Counter"; }
  void OnTap() override { ++taps; }
  int taps = 0;
};

// A camera looking down at a box, and an interface with one button over the screen's centre.
class TouchOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cw::ResetWorld();
    eng::Screen::width = 450;
    eng::Screen::height = 800;
    eng::UiSystem::Attach();
    eng::SceneTaps::Install();
    eng::Scene& scene = eng::Scene::Current();
    auto& cam = scene.CreateNode("Camera");
    cam.SetPosition({0, 20, 0});
    cam.SetLocalEulerAngles({90, 0, 0});
    cam.AddComponent<eng::Camera>().SetMain();
    auto& box = scene.CreateNode("Site").AddChild("Box");
    box.SetPosition({4, 0, 0});
    box.AddComponent<eng::BoxCollider>().size = {2, 2, 2};
    box_ = &box.AddComponent<Counter>();

    auto& canvas = scene.CreateNode("Canvas");
    canvas.AddComponent<eng::Canvas>();
    auto& b = canvas.AddChild("btnOk");
    b.AddComponent<eng::RectTransform>().sizeDelta = {200, 100};
    b.AddComponent<eng::Image>();
    button_ = &b.AddComponent<eng::Button>();
    button_->AddListener([this] { ++clicks_; });
  }
  void TearDown() override { cw::ResetWorld(); }
  Counter* box_ = nullptr;
  eng::Button* button_ = nullptr;
  int clicks_ = 0;
};

TEST_F(TouchOpsTest, APressReachesOnlyAShownUncoveredButton) {
  EXPECT_EQ(cw::player::PressButton("Canvas/btnOk").outcome, Outcome::Done);
  EXPECT_EQ(clicks_, 1);
  button_->interactable = false;
  EXPECT_EQ(cw::player::PressButton("Canvas/btnOk").outcome, Outcome::Refused);
  button_->interactable = true;
  // A window fading in takes no presses yet: its transparency group is not interactable.
  auto& group = button_->GetNode().parent()->AddComponent<eng::CanvasGroup>();
  group.interactable = false;
  EXPECT_EQ(cw::player::PressButton("Canvas/btnOk").why, "disabled");
  group.interactable = true;
  EXPECT_EQ(clicks_, 1);
  // A modal panel over the whole screen takes the press, as it would a finger's.
  auto& modal = eng::Scene::Current().CreateNode("Modal");
  modal.AddComponent<eng::Canvas>().layer = eng::UiLayer::Modal;
  auto& cover = modal.AddChild("Cover");
  auto& rt = cover.AddComponent<eng::RectTransform>();
  rt.sizeDelta = {2000, 3000};
  cover.AddComponent<eng::Image>();
  cover.AddComponent<eng::Button>();
  const cw::player::Result covered = cw::player::PressButton("Canvas/btnOk");
  EXPECT_EQ(covered.outcome, Outcome::Refused);
  EXPECT_EQ(covered.why, "covered by Modal/Cover");
  EXPECT_EQ(clicks_, 1);
  EXPECT_EQ(cw::player::PressButton("Canvas/nothing").outcome, Outcome::NoTarget);
  EXPECT_EQ(cw::player::PressButton("Site/Box").outcome, Outcome::NoTarget);  // not a button
}

TEST_F(TouchOpsTest, ATapReachesAnObjectTheCameraShowsAndTheInterfaceLeavesFree) {
  EXPECT_EQ(cw::player::TapSceneObject("Site/Box").outcome, Outcome::Done);
  EXPECT_EQ(box_->taps, 1);
  box_->GetNode().GetComponent<eng::BoxCollider>()->SetEnabled(false);
  EXPECT_EQ(cw::player::TapSceneObject("Site/Box").why, "no collider");
  EXPECT_EQ(box_->taps, 1);
  EXPECT_EQ(cw::player::TapSceneObject("Site/Nothing").outcome, Outcome::NoTarget);
  box_->GetNode().GetComponent<eng::BoxCollider>()->SetEnabled(true);
  // The button grown over the whole screen: a finger would press the button, not the box.
  button_->GetNode().GetComponent<eng::RectTransform>()->sizeDelta = {5000, 5000};
  EXPECT_EQ(cw::player::TapSceneObject("Site/Box").why, "covered by Canvas/btnOk");
  EXPECT_EQ(box_->taps, 1);
  EXPECT_EQ(clicks_, 0);
}

}  // namespace
