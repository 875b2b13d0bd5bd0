// What the player works for stays in view: at every screen shape the game supports, no interface
// element (windows, top bar, build overlays, reward panel) is drawn over a parked car, the car in
// the lift or the car on the showcase's turntable. Boxes are screen-space: each car's meshes
// projected through the main camera, each drawn graphic's laid-out rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "core/GameStateMgr.hpp"
#include "game/Launch.hpp"
#include "core/LocalSave.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/Node.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"
#include "player/PlayerOps.hpp"
#include "rewards/ADRewardMgr.hpp"
#include "ui/GameOverWindow.hpp"
#include "views/car/CarView.hpp"
#include "views/car/CarViewMgr.hpp"
#include "views/car/ParkPosView.hpp"
#include "views/car/ParkViewMgr.hpp"

namespace cw {
namespace {

struct Box {
  glm::vec2 lo{1e9f};
  glm::vec2 hi{-1e9f};
  /// Farthest distance along the camera's view (meshes).
  float far = 0.0f;
  bool Empty() const { return hi.x <= lo.x || hi.y <= lo.y; }
  void Add(const glm::vec3& p) {
    lo = glm::min(lo, glm::vec2(p));
    hi = glm::max(hi, glm::vec2(p));
    far = std::max(far, p.z);
  }
  /// Overlap area in square pixels.
  float Overlap(const Box& o) const {
    const glm::vec2 a = glm::max(lo, o.lo), b = glm::min(hi, o.hi);
    return b.x > a.x && b.y > a.y ? (b.x - a.x) * (b.y - a.y) : 0.0f;
  }
};

/// The screen box of every visible mesh under `root`.
Box MeshBox(const eng::Node& root, const eng::Camera& camera) {
  Box box;
  auto addShape = [&](eng::MeshShape shape, const glm::mat4& m) {
    const float ys[2] = {shape == eng::MeshShape::Plane ? 0.0f : -0.5f, shape == eng::MeshShape::Plane ? 0.0f : 0.5f};
    for (float x : {-0.5f, 0.5f})
      for (float y : ys)
        for (float z : {-0.5f, 0.5f}) box.Add(camera.WorldToScreenPoint(glm::vec3(m * glm::vec4(x, y, z, 1.0f))));
  };
  std::vector<eng::MeshRenderer*> meshes;
  root.GetComponentsInChildren(meshes, false);
  for (const eng::MeshRenderer* mesh : meshes) {
    if (!mesh->visible || !mesh->GetNode().activeInHierarchy()) continue;
    const glm::mat4& world = mesh->GetNode().LocalToWorld();
    if (mesh->shape) addShape(*mesh->shape, world);
    for (const eng::MeshPart& part : mesh->parts) addShape(part.shape, world * part.local);
  }
  return box;
}

float GroupAlpha(const eng::Node& node) {
  float alpha = 1.0f;
  for (const eng::Node* n = &node; n; n = n->parent())
    if (const auto* group = n->GetComponent<eng::CanvasGroup>()) alpha *= group->alpha();
  return alpha;
}

struct Drawn {
  std::string path;
  Box box;
  /// World canvases test depth: a mesh nearer than this hides them. Screen canvases draw over all.
  float depth = -1e9f;
};

std::string PathOf(const eng::Node& node) {
  std::string path = std::string(node.name());
  for (const eng::Node* n = node.parent(); n; n = n->parent()) path = std::string(n->name()) + "/" + path;
  return path;
}

/// Every graphic the interface draws now, with the part of its rectangle left by its masks.
std::vector<Drawn> DrawnGraphics(const eng::Camera& camera) {
  eng::UiSystem::Update(false);
  std::vector<Drawn> out;
  for (const eng::Canvas* canvas : eng::Canvas::All()) {
    if (!canvas->GetNode().activeInHierarchy()) continue;
    std::vector<eng::Graphic*> graphics;
    canvas->GetNode().GetComponentsInChildren(graphics, false);
    for (const eng::Graphic* g : graphics) {
      const eng::Node& node = g->GetNode();
      const auto* rect = node.GetComponent<eng::RectTransform>();
      if (!rect || !rect->laidOut() || g->color.w * GroupAlpha(node) < 0.05f) continue;
      if (const auto* text = dynamic_cast<const eng::Text*>(g); text && text->text().empty()) continue;
      const auto visible = rect->VisibleBounds();
      Box box{visible[0], visible[1]};
      const float depth = canvas->worldSpace ? camera.WorldToScreenPoint(node.position()).z - canvas->DepthLift() : -1e9f;
      if (!box.Empty()) out.push_back({PathOf(node), box, depth});
    }
  }
  return out;
}

struct ScreenShape {
  const char* name;
  int width, height;
};

// The portrait classes the camera knows (9:16 phones at two sizes, a tall 1125:2436 phone, a 3:4
// tablet), a landscape desktop window and a phone turned sideways.
constexpr std::array<ScreenShape, 6> kShapes{{{"phone 450x800", 450, 800},
                                              {"phone 540x960", 540, 960},
                                              {"tall phone 1125x2436", 1125, 2436},
                                              {"tablet 1536x2048", 1536, 2048},
                                              {"desktop 1280x720", 1280, 720},
                                              {"phone landscape 844x390", 844, 390}}};

void Frames(int n) {
  for (int i = 0; i < n; ++i) eng::FrameDriver::Step(1.0f / 30.0f);
}

/// A game at `shape` whose parking lot is full, with the ninth car's last part under way in the
/// lift and a facility collecting material; `showcase` starts it with the car complete instead.
void StartGame(const ScreenShape& shape, bool showcase, int build = 1003) {
  ResetWorld();
  eng::Screen::width = shape.width;
  eng::Screen::height = shape.height;
  eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
  for (int place = 0; place < 8; ++place) LocalSave::SetInt("PARK_POS_KEY_" + std::to_string(place), place + 1);
  LocalSave::SetInt("CAR_LEVEL_KEY", 9);
  for (int part = 1001; part <= 1008; ++part)
    LocalSave::SetInt("CAR_PART_STATE_" + std::to_string(part), showcase || part < 1008 ? 3 : 1);
  for (int facility = 1000; facility <= 1009; ++facility) {
    LocalSave::SetInt("FACILITY_LEVEL_" + std::to_string(facility), 1);
    LocalSave::SetInt("FACILITY_STATE_" + std::to_string(facility), 3);
  }
  eng::Scene::Current().CreateNode("Launch").AddComponent<Launch>();
  Frames(90);
  ASSERT_EQ(GameStateMgr::Instance().curState, GameState::Main);
  if (!showcase) {
    ASSERT_TRUE(player::StartFacility(build).ok()) << build;
  }
  Frames(10);
}

/// Every timed reward on offer, and the package landed.
void ShowOffers() {
  for (ADRewardType type : {ADRewardType::Manager, ADRewardType::CarWorker, ADRewardType::Resources})
    ADRewardMgr::Instance().GetInfo(type)->Show();
  Frames(90);
}

/// Fails for every drawn graphic that covers one of the named boxes by more than a sliver.
void ExpectUncovered(const std::vector<std::pair<std::string, Box>>& payoff) {
  const std::vector<Drawn> drawn = DrawnGraphics(*eng::Camera::Main());
  for (const auto& [what, box] : payoff) {
    ASSERT_FALSE(box.Empty()) << what << " is not drawn";
    EXPECT_GE(box.lo.y, 0.0f) << what << " is below the screen";
    EXPECT_LE(box.hi.y, static_cast<float>(eng::Screen::height)) << what << " is above the screen";
    EXPECT_GE(box.lo.x, 0.0f) << what << " is left of the screen";
    EXPECT_LE(box.hi.x, static_cast<float>(eng::Screen::width)) << what << " is right of the screen";
    for (const Drawn& g : drawn) {
      const float area = g.depth < box.far ? box.Overlap(g.box) : 0.0f;
      EXPECT_LE(area, 4.0f) << what << " [" << box.lo.x << "," << box.lo.y << " - " << box.hi.x << "," << box.hi.y
                            << "] is covered by " << g.path << " [" << g.box.lo.x << "," << g.box.lo.y << " - " << g.box.hi.x
                            << "," << g.box.hi.y << "], " << area << " px2";
    }
  }
}

/// The parked cars and the car in the lift, as the main camera shows them now.
std::vector<std::pair<std::string, Box>> ParkedCarsAndLift() {
  const eng::Camera* camera = eng::Camera::Main();
  std::vector<std::pair<std::string, Box>> payoff;
  if (!camera) return payoff;
  const auto& places = ParkViewMgr::Instance().viewList();
  EXPECT_EQ(places.size(), 8u);
  for (std::size_t i = 0; i < places.size(); ++i) {
    const eng::Node* car = places[i]->CarGO.Get();
    if (car) payoff.emplace_back("parked car " + std::to_string(i), MeshBox(*car, *camera));
    EXPECT_NE(car, nullptr) << "place " << i;
  }
  const CarView* lift = CarViewMgr::Instance().carView();
  EXPECT_NE(lift, nullptr);
  if (lift) payoff.emplace_back("the car in the lift", MeshBox(*lift->Trans, *camera));
  return payoff;
}

/// The showcase's car at four quarter turns (a quarter turn shows it at its widest).
void ExpectShowcaseCarUncovered() {
  const GameOverWindow* showcase = GameOverWindow::OpenInstance();
  ASSERT_NE(showcase, nullptr);
  ASSERT_NE(eng::Camera::Main(), nullptr);
  for (int turn = 0; turn < 4; ++turn) {
    ExpectUncovered({{"the showcase's car at " + std::to_string(turn * 90) + " degrees", MeshBox(*showcase->modelTR(), *eng::Camera::Main())}});
    Frames(270);
  }
}

class PayoffInViewTest : public ::testing::TestWithParam<ScreenShape> {
 protected:
  void TearDown() override {
    eng::Screen::width = 1080;
    eng::Screen::height = 1920;
  }
  static void StartGame(bool showcase, int build = 1003) { cw::StartGame(GetParam(), showcase, build); }
};

TEST_P(PayoffInViewTest, NothingIsDrawnOverTheParkedCarsOrTheCarInTheLift) {
  StartGame(false);
  ShowOffers();
  ExpectUncovered(ParkedCarsAndLift());
}

TEST_P(PayoffInViewTest, NothingIsDrawnOverTheShowcasesCar) {
  StartGame(true);
  ShowOffers();
  ExpectShowcaseCarUncovered();
}

TEST_P(PayoffInViewTest, TheRewardPanelKeepsClearOfEveryBuildOverlay) {
  // Each facility's overlay in turn, with every offer up and the package landed.
  for (int facility = 1000; facility <= 1009; ++facility) {
    StartGame(false, facility);
    ShowOffers();
    std::vector<Drawn> rewards, overlays;
    for (Drawn& g : DrawnGraphics(*eng::Camera::Main())) {
      if (g.path.find("/ADRewardTime/") != std::string::npos || g.path.find("/FlyReward/") != std::string::npos)
        rewards.push_back(std::move(g));
      else if (g.path.find("BuildUI(Clone)") != std::string::npos)
        overlays.push_back(std::move(g));
    }
    ASSERT_GE(rewards.size(), 3u) << "the offers are up";
    ASSERT_FALSE(overlays.empty()) << facility;
    for (const Drawn& r : rewards)
      for (const Drawn& o : overlays)
        EXPECT_LE(r.box.Overlap(o.box), 4.0f) << "facility " << facility << ": " << r.path << " covers " << o.path;
  }
}

TEST_P(PayoffInViewTest, NamePlatesKeepClearOfTheBuildOverlaysAndOfEachOther) {
  // Every facility built, the car's last part under way, and each facility's overlay in turn.
  for (int facility = 1000; facility <= 1009; ++facility) {
    StartGame(false, facility);
    std::vector<Drawn> plates, overlays;
    for (Drawn& g : DrawnGraphics(*eng::Camera::Main())) {
      if (g.path.ends_with("/Tag/bg"))
        plates.push_back(std::move(g));
      else if (g.path.find("BuildUI(Clone)") != std::string::npos)
        overlays.push_back(std::move(g));
    }
    // A plate steps aside only for an overlay over its place: most stay. Sideways the overlays
    // keep their upright size over a site framed smaller, so each covers more of it.
    EXPECT_GE(plates.size(), eng::Canvas::Landscape() ? 4u : 6u) << "facility " << facility;
    ASSERT_GE(overlays.size(), 2u) << "the car's and the facility's overlays";
    for (std::size_t i = 0; i < plates.size(); ++i) {
      for (std::size_t j = i + 1; j < plates.size(); ++j)
        EXPECT_LE(plates[i].box.Overlap(plates[j].box), 0.0f) << plates[i].path << " touches " << plates[j].path;
      for (const Drawn& o : overlays)
        EXPECT_LE(plates[i].box.Overlap(o.box), 0.0f) << "facility " << facility << ": " << plates[i].path << " under " << o.path;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, PayoffInViewTest, ::testing::ValuesIn(kShapes), [](const auto& shape) {
  std::string name = shape.param.name;
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
});


// A game started one way up and then turned: the camera frames the new shape as a game started
// in it would, and the cars stay in view and uncovered, in play and on the showcase.
TEST(ScreenTurnPayoffTest, ATurnedScreenIsFramedAsIfStartedThatWay) {
  struct Turn {
    ScreenShape from, to;
  };
  const Turn turns[] = {{{"upright", 390, 844}, {"sideways", 844, 390}},
                        {{"sideways", 844, 390}, {"upright", 390, 844}},
                        {{"tablet", 1536, 2048}, {"tall phone", 1125, 2436}}};
  for (const Turn& turn : turns) {
    SCOPED_TRACE(std::string(turn.from.name) + " turned " + turn.to.name);
    StartGame(turn.to, false);
    const float fresh = eng::Camera::Main()->orthographicSize;
    for (bool showcase : {false, true}) {
      StartGame(turn.from, showcase);
      ShowOffers();
      const float before = eng::Camera::Main()->orthographicSize;
      eng::Screen::width = turn.to.width;
      eng::Screen::height = turn.to.height;
      Frames(3);
      EXPECT_EQ(eng::Camera::Main()->orthographicSize, fresh) << "was " << before;
      if (showcase)
        ExpectShowcaseCarUncovered();
      else
        ExpectUncovered(ParkedCarsAndLift());
    }
  }
  eng::Screen::width = 1080;
  eng::Screen::height = 1920;
}

}  // namespace
}  // namespace cw
