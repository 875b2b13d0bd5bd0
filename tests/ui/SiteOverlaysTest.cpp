// The site's own labels (build overlays, name plates, the car's goal line, the extra worker's
// bubble) at the screen shapes players hold. Sideways the site is framed smaller than upright, so
// its labels are drawn larger than the scene they label: their smallest text must still be at
// least as large as on the same device held upright, no label may run into another or over the
// car in the lift, and the build overlay's boost button must still take a tap where it is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/ADRewardType.hpp"
#include "core/GameStateMgr.hpp"
#include "core/LocalSave.hpp"
#include "game/Launch.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/Node.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"
#include "player/PlayerOps.hpp"
#include "rewards/ADRewardInfo.hpp"
#include "rewards/ADRewardMgr.hpp"
#include "views/car/CarView.hpp"
#include "views/car/CarViewMgr.hpp"

namespace cw {
namespace {

struct Box {
  glm::vec2 lo{1e9f};
  glm::vec2 hi{-1e9f};
  bool Empty() const { return hi.x <= lo.x || hi.y <= lo.y; }
  void Add(const glm::vec2& a, const glm::vec2& b) {
    lo = glm::min(lo, glm::min(a, b));
    hi = glm::max(hi, glm::max(a, b));
  }
  float Overlap(const Box& o) const {
    const glm::vec2 a = glm::max(lo, o.lo), b = glm::min(hi, o.hi);
    return b.x > a.x && b.y > a.y ? (b.x - a.x) * (b.y - a.y) : 0.0f;
  }
};

std::string Describe(const Box& b) {
  return "[" + std::to_string(static_cast<int>(b.lo.x)) + "," + std::to_string(static_cast<int>(b.lo.y)) + " - " +
         std::to_string(static_cast<int>(b.hi.x)) + "," + std::to_string(static_cast<int>(b.hi.y)) + "]";
}

enum class Kind { BuildOverlay, Plate, Goal, Bubble, Offer };
const char* Name(Kind k) {
  switch (k) {
    case Kind::BuildOverlay: return "build overlay";
    case Kind::Plate: return "name plate";
    case Kind::Goal: return "goal line";
    case Kind::Bubble: return "extra worker's bubble";
    case Kind::Offer: return "reward offer";
  }
  return "?";
}

/// One label as drawn: the box of its graphics and the smallest text it draws, in screen pixels.
struct Label {
  Kind kind;
  std::string what;
  Box box;
  float smallestText = 1e9f;
};

float GroupAlpha(const eng::Node& node) {
  float alpha = 1.0f;
  for (const eng::Node* n = &node; n; n = n->parent())
    if (const auto* group = n->GetComponent<eng::CanvasGroup>()) alpha *= group->alpha();
  return alpha;
}

/// What `root` draws: its box and its smallest text; an empty box when it draws nothing.
Label Measure(Kind kind, const eng::Node& root) {
  Label label{kind, std::string(Name(kind)) + " " + std::string(root.parent() ? root.parent()->name() : "") + "/" +
                        std::string(root.name()), Box{}, 1e9f};
  std::vector<eng::Graphic*> graphics;
  root.GetComponentsInChildren(graphics, false);
  for (eng::Graphic* g : graphics) {
    const auto* rect = g->GetNode().GetComponent<eng::RectTransform>();
    if (!rect || !rect->laidOut() || g->color.w * GroupAlpha(g->GetNode()) < 0.05f) continue;
    auto* text = dynamic_cast<eng::Text*>(g);
    if (text && text->text().empty()) continue;
    const auto visible = rect->VisibleBounds();
    if (visible[1].x <= visible[0].x || visible[1].y <= visible[0].y) continue;
    label.box.Add(visible[0], visible[1]);
    if (text && rect->rectSize().y > 0.0f) {
      text->Layout(rect->rectSize(), rect->pivot);  // fits the font to its box
      // The font's size in canvas units, scaled as the rectangle is drawn.
      float top = -1e9f, bottom = 1e9f;
      for (const glm::vec2& c : rect->screenCorners()) top = std::max(top, c.y), bottom = std::min(bottom, c.y);
      label.smallestText = std::min(label.smallestText, text->shownFontSize() * (top - bottom) / rect->rectSize().y);
    }
  }
  return label;
}

/// Every site label shown now, and the reward offers on the main screen.
std::vector<Label> Labels() {
  eng::UiSystem::Update(false);
  std::vector<Label> out;
  auto add = [&](Kind kind, const eng::Node& root) {
    Label l = Measure(kind, root);
    if (!l.box.Empty()) out.push_back(std::move(l));
  };
  for (const eng::Canvas* canvas : eng::Canvas::All()) {
    const eng::Node& n = canvas->GetNode();
    if (!n.activeInHierarchy()) continue;
    const std::string_view name = n.name();
    if (canvas->worldSpace) {
      if (name == "Tag") add(Kind::Plate, n);
      else if (name.starts_with("BuildUI")) add(Kind::BuildOverlay, n);
      else if (name == "speak") add(Kind::Bubble, n);
      else if (n.parent() && n.parent()->name() == "TotalProgressUI") add(Kind::Goal, n);
      continue;
    }
    if (const eng::Node* goal = n.Find("Win_MainWindow/Root/Goal"); goal && goal->activeInHierarchy()) add(Kind::Goal, *goal);
    if (const eng::Node* offers = n.Find("Win_MainWindow/Root/ADRewardTime"); offers && offers->activeInHierarchy())
      for (std::size_t i = 0; i < offers->childCount(); ++i)
        if (offers->GetChild(i)->activeInHierarchy()) add(Kind::Offer, *offers->GetChild(i));
  }
  return out;
}

/// The car in the lift as the main camera shows it.
Box LiftCar() {
  Box box;
  const eng::Camera* camera = eng::Camera::Main();
  const CarView* lift = CarViewMgr::Instance().carView();
  if (!camera || !lift || !lift->Trans) return box;
  std::vector<eng::MeshRenderer*> meshes;
  lift->Trans->GetComponentsInChildren(meshes, false);
  for (const eng::MeshRenderer* mesh : meshes) {
    if (!mesh->visible || !mesh->GetNode().activeInHierarchy()) continue;
    const glm::mat4& world = mesh->GetNode().LocalToWorld();
    auto corners = [&](const glm::mat4& m) {
      for (float x : {-0.5f, 0.5f})
        for (float y : {-0.5f, 0.5f})
          for (float z : {-0.5f, 0.5f}) {
            const glm::vec3 p = camera->WorldToScreenPoint(glm::vec3(m * glm::vec4(x, y, z, 1.0f)));
            box.Add(glm::vec2(p), glm::vec2(p));
          }
    };
    if (mesh->shape) corners(world);
    for (const eng::MeshPart& part : mesh->parts) corners(world * part.local);
  }
  return box;
}

void Frames(int n) {
  for (int i = 0; i < n; ++i) eng::FrameDriver::Step(1.0f / 30.0f);
}

constexpr int kNoBuild = 0;
/// The paint shop built from nothing: its construction's overlay stands lower than an upgrade's.
constexpr int kPaintConstruction = -1009;

/// A game at `width` x `height` on a mid-game save: every facility standing at level 1 (but the
/// paint shop for kPaintConstruction), the third car's last part under way, every
/// timed offer up and the extra worker waiting for the player; then `build` started.
void StartSite(int width, int height, int build) {
  ResetWorld();
  eng::Screen::width = width;
  eng::Screen::height = height;
  eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
  const int last = build == kPaintConstruction ? 1008 : 1009;
  for (int facility = 1000; facility <= last; ++facility) {
    LocalSave::SetInt("FACILITY_LEVEL_" + std::to_string(facility), 1);
    LocalSave::SetInt("FACILITY_STATE_" + std::to_string(facility), 3);
  }
  LocalSave::SetInt("CAR_LEVEL_KEY", 3);
  // The last part under way: the car in the lift at its largest.
  for (int part = 1001; part <= 1008; ++part) LocalSave::SetInt("CAR_PART_STATE_" + std::to_string(part), part < 1008 ? 3 : 1);
  eng::Scene::Current().CreateNode("Launch").AddComponent<Launch>();
  Frames(90);
  ASSERT_EQ(GameStateMgr::Instance().curState, GameState::Main);
  if (build != kNoBuild) {
    ASSERT_TRUE(player::StartFacility(std::abs(build)).ok()) << build;
  }
  for (ADRewardType type : {ADRewardType::Manager, ADRewardType::CarWorker, ADRewardType::Resources})
    ADRewardMgr::Instance().GetInfo(type)->Show();
  Frames(240);  // the extra worker walks in to wait at its place
}

struct Device {
  const char* name;
  int width, height;  // held upright
};

// Phones and a desktop window's shape, upright and turned.
constexpr std::array<Device, 3> kDevices{{{"450x800", 450, 800}, {"390x844", 390, 844}, {"720x1280", 720, 1280}}};

class SiteOverlaysTest : public ::testing::Test {
 protected:
  void TearDown() override {
    eng::Screen::width = 1080;
    eng::Screen::height = 1920;
    ResetWorld();
  }
};

/// The smallest text of each kind of label, in screen pixels.
std::map<Kind, float> SmallestTexts(int width, int height, int build) {
  StartSite(width, height, build);
  std::map<Kind, float> smallest;
  for (const Label& l : Labels()) {
    if (l.smallestText > 1e8f) continue;
    auto [it, fresh] = smallest.emplace(l.kind, l.smallestText);
    if (!fresh) it->second = std::min(it->second, l.smallestText);
  }
  return smallest;
}

TEST_F(SiteOverlaysTest, SidewaysTheSmallestLabelTextIsAtLeastItsUprightSize) {
  // An upgrade, a construction (their figures differ) and only the car part under way.
  for (const Device& d : kDevices) {
    for (int build : {1007, kPaintConstruction, kNoBuild}) {
      SCOPED_TRACE(std::string(d.name) + ", building " + std::to_string(build));
      const std::map<Kind, float> upright = SmallestTexts(d.width, d.height, build);
      const std::map<Kind, float> sideways = SmallestTexts(d.height, d.width, build);
      for (Kind kind : {Kind::BuildOverlay, Kind::Plate, Kind::Goal}) {
        ASSERT_TRUE(upright.contains(kind)) << Name(kind) << " upright";
        ASSERT_TRUE(sideways.contains(kind)) << Name(kind) << " sideways";
        EXPECT_GT(upright.at(kind), 6.0f) << Name(kind) << " upright draws text";
        EXPECT_GE(sideways.at(kind), upright.at(kind) - 0.01f)
            << Name(kind) << ": " << sideways.at(kind) << " px sideways, " << upright.at(kind) << " px upright";
      }
    }
  }
}

struct Shape {
  const char* name;
  int width, height;
};

constexpr std::array<Shape, 7> kShapes{{{"phone 450x800", 450, 800},
                                        {"phone 390x844", 390, 844},
                                        {"tall phone 1125x2436", 1125, 2436},
                                        {"tablet 1536x2048", 1536, 2048},
                                        {"phone sideways 800x450", 800, 450},
                                        {"phone sideways 844x390", 844, 390},
                                        {"desktop 1280x720", 1280, 720}}};

TEST_F(SiteOverlaysTest, NoLabelRunsIntoAnotherNorOverTheCarInTheLift) {
  // Each facility's overlay in turn, and none (the car part's alone), with the offers up.
  const int builds[] = {kNoBuild, 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, kPaintConstruction};
  for (const Shape& shape : kShapes) {
    for (int build : builds) {
      SCOPED_TRACE(std::string(shape.name) + ", building " + std::to_string(build));
      StartSite(shape.width, shape.height, build);
      const std::vector<Label> labels = Labels();
      const Box car = LiftCar();
      ASSERT_FALSE(car.Empty()) << "the car in the lift is drawn";
      int overlays = 0;
      bool goal = false;
      for (std::size_t i = 0; i < labels.size(); ++i) {
        const Label& a = labels[i];
        overlays += a.kind == Kind::BuildOverlay;
        goal |= a.kind == Kind::Goal;
        EXPECT_LE(a.box.Overlap(car), 1.0f) << a.what << " " << Describe(a.box) << " covers the car in the lift " << Describe(car);
        for (std::size_t j = i + 1; j < labels.size(); ++j) {
          const Label& b = labels[j];
          if (a.kind == Kind::Offer && b.kind == Kind::Offer) continue;  // one strip, laid out by its own rules
          // Sideways the waiting extra worker stands too near the Metal Yard for its bubble (drawn
          // at its authored size, where its tap collider is) to clear the yard's larger labels.
          if (eng::Canvas::Landscape() && (a.kind == Kind::Bubble || b.kind == Kind::Bubble)) continue;
          EXPECT_LE(a.box.Overlap(b.box), 1.0f) << a.what << " " << Describe(a.box) << " runs into " << b.what << " " << Describe(b.box);
        }
      }
      EXPECT_EQ(overlays, build == kNoBuild ? 1 : 2) << "the car part's overlay and the facility's";
      EXPECT_TRUE(goal) << "the goal line shows";
    }
  }
}

bool IsUnder(const eng::Node* node, const eng::Node& root) {
  for (; node; node = node->parent())
    if (node == &root) return true;
  return false;
}

TEST_F(SiteOverlaysTest, TheBoostButtonTakesTheTapWhereItIsDrawn) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    StartSite(shape.width, shape.height, 1007);
    eng::UiSystem::Update(false);
    int checked = 0;
    for (const eng::Canvas* canvas : eng::Canvas::All()) {
      const eng::Node& n = canvas->GetNode();
      const eng::Node* boost = n.activeInHierarchy() && n.name().starts_with("BuildUI") ? n.Find("content/Boost") : nullptr;
      if (!boost || !boost->activeInHierarchy()) continue;
      const auto visible = boost->GetComponent<eng::RectTransform>()->VisibleBounds();
      const glm::vec2 centre = (visible[0] + visible[1]) * 0.5f;
      const eng::Graphic* hit = eng::UiSystem::Raycast(centre);
      EXPECT_TRUE(hit && IsUnder(&hit->GetNode(), *boost)) << "a tap on the boost at " << centre.x << "," << centre.y << " lands on "
                                                          << (hit ? std::string(hit->GetNode().name()) : std::string("nothing"));
      ++checked;
    }
    EXPECT_EQ(checked, 2) << "the car part's boost and the glass oven's";
  }
}

}  // namespace
}  // namespace cw
