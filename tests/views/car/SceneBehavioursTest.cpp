// The small scene behaviours and the environment's stroll points.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/World.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/host/HeadlessHost.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/scene/Scene.hpp"
#include "views/car/BattleMgr.hpp"
#include "views/common/Proxies.hpp"

namespace cwtest {
namespace {

// Turns the camera in its own Update, as a tween or a follow would within a frame.
class CameraSpinner : public eng::ComponentOf<CameraSpinner, eng::Behaviour> {
 public:
  std::string_view TypeName() const override { return "CameraSpinner"; }
  // Adds 5 degrees of yaw to whatever the angles are now, so the rotation differs in each frame. A
  // label that copied the camera before this Update ran would lag by 5 degrees, far beyond the
  // test's 0.01 degree tolerance.
  void Update() override { GetNode().SetLocalEulerAngles(GetNode().localEulerAngles() + glm::vec3(0.0f, 5.0f, 0.0f)); }
};

class SceneBehavioursTest : public ::testing::Test {
 protected:
  void SetUp() override { cw::ResetWorld(); }
  void TearDown() override { cw::ResetWorld(); }
};

// Each case builds its own small scene and runs on its own; the name goes into the trace so that a
// failure tells which one broke.
TEST_F(SceneBehavioursTest, ProxiesCases) {
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"RotateProxy turns a quarter a second at any frame rate",
       [] {
         for (const float fps : {20.0f, 60.0f, 144.0f}) {
           // The outer loop resets the world once per case only, so the fan of the previous frame
           // rate has to be cleared here.
           cw::ResetWorld();
           eng::Node& n = eng::Scene::Current().CreateNode("Fan");
           n.SetLocalEulerAngles({0.0f, 0.0f, 30.0f});  // a tilted node turns about its own up axis
           n.AddComponent<cw::RotateProxy>().speed = {0.0f, 90.0f, 0.0f};
           const glm::vec3 upBefore = n.rotation() * glm::vec3(0, 1, 0);
           eng::HeadlessHost(1.0f / fps).RunSeconds(1.0);
           const glm::vec3 forward = n.rotation() * glm::vec3(0, 0, 1);
           // One second at 90 degrees a second is a quarter turn, which takes local forward
           // (0,0,1) to local right (1,0,0). Carried through the 30 degree tilt, that is about
           // (0.866, 0.5, 0) in the world. The 0.03 tolerance is roughly 1.7 degrees, less than
           // the 4.5 degree step of one frame at 20 fps.
           const glm::vec3 expected = eng::QuatFromEulerDegrees({0.0f, 0.0f, 30.0f}) * glm::vec3(1, 0, 0);
           EXPECT_LT(glm::distance(forward, expected), 0.03f) << fps << " fps";
           EXPECT_LT(glm::distance(n.rotation() * glm::vec3(0, 1, 0), upBefore), 1e-4f) << fps << " fps";
         }
       }},
      {"ClickProxy without a callback ignores taps, with one runs it once per tap",
       [] {
         eng::Node& cam = eng::Scene::Current().CreateNode("Camera");
         cam.SetPosition({0, 0, -10});
         cam.AddComponent<eng::Camera>().SetMain();
         eng::Node& target = eng::Scene::Current().CreateNode("Manager");
         target.AddComponent<eng::BoxCollider>().size = {4, 4, 4};
         auto& click = target.AddComponent<cw::ClickProxy>();
         const glm::vec2 centre(eng::Screen::width / 2.0f, eng::Screen::height / 2.0f);
         // No callback is set yet: this tap hits the box and must simply do nothing.
         eng::PointerRouter::Tap(centre);
         int taps = 0;
         click.ClickEvent = [&] { ++taps; };
         eng::PointerRouter::Tap(centre);
         eng::PointerRouter::Tap({1.0f, 1.0f});  // beside the collider
         EXPECT_EQ(taps, 1);
       }},
      {"LookAtCameraProxy matches a camera turned earlier in the same frame",
       [] {
         eng::Node& cam = eng::Scene::Current().CreateNode("Camera");
         cam.SetLocalEulerAngles({40.0f, 45.0f, 0.0f});
         cam.AddComponent<CameraSpinner>();
         cw::LookAtCameraProxy::SetCamera(&cam);
         eng::Node& parent = eng::Scene::Current().CreateNode("Overlay parent");
         // The parent is turned as well, so writing the camera's rotation into the label's local
         // rotation would fail; only the world rotations may match.
         parent.SetLocalEulerAngles({0.0f, 70.0f, 10.0f});
         eng::Node& label = parent.AddChild("Label");
         label.AddComponent<cw::LookAtCameraProxy>();
         eng::HeadlessHost host;
         for (int frame = 0; frame < 3; ++frame) {
           host.RunFrames(1);
           // The angle of the rotation from camera to label. A quaternion and its negative are the
           // same rotation, so a near match can also come out just under 360, and the smaller side
           // is taken: 359.995 counts as 0.005.
           const float angle = glm::degrees(glm::angle(glm::inverse(cam.rotation()) * label.rotation()));
           EXPECT_LT(std::min(angle, 360.0f - angle), 1e-2f) << "frame " << frame;
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two cases create a "Camera" node, so each starts from an empty world.
    cw::ResetWorld();
    c.run();
  }
}

TEST_F(SceneBehavioursTest, StrollPointsNeverRepeatBackToBack) {
  eng::Node& env = eng::Scene::Current().CreateNode("Points");
  for (const char* n : {"A", "B", "C"}) env.AddChild(n);
  cw::BattleMgr& battle = cw::BattleMgr::Instance();
  EXPECT_EQ(battle.GetRandomPos(), nullptr);  // no points: the manager stays where it is
  for (std::size_t i = 0; i < env.childCount(); ++i) battle.RandomPosList.emplace_back(env.GetChild(i));
  eng::Node* last = nullptr;
  int repeats = 0;
  // Collects each name once. The names are distinct single letters, so a length of 3 means that
  // each point was drawn.
  std::string seen;
  for (int i = 0; i < 300; ++i) {
    eng::Node* p = battle.GetRandomPos();
    ASSERT_NE(p, nullptr);
    // On the first draw last is still null, so it can't count as a repeat.
    repeats += p == last;
    if (seen.find(p->name()) == std::string::npos) seen += p->name();
    last = p;
  }
  // Seven draws in a row on the last point (1 in 2187) are the only way to repeat.
  EXPECT_LE(repeats, 1);
  EXPECT_EQ(seen.size(), 3u);

  // With a single point left a repeat is unavoidable: the draw must return it again instead of
  // searching for another or giving null.
  battle.RandomPosList.resize(1);
  EXPECT_EQ(battle.GetRandomPos(), env.GetChild(0));
  EXPECT_EQ(battle.GetRandomPos(), env.GetChild(0));
}

}  // namespace
}  // namespace cwtest
