// The shipped car templates carry every node, component, state and trigger the car views look up.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/World.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/fx/ParticleSystem.hpp"
#include "platform/prefab/Prefab.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Graphic.hpp"
#include "ui/GameOverWindow.hpp"
#include "views/car/BattleMgr.hpp"
#include "views/car/CarViewMgr.hpp"
#include "views/car/ParkPosView.hpp"
#include "views/car/ParkViewMgr.hpp"
#include "views/common/Proxies.hpp"

namespace cwtest {
namespace {

// Loads the shipped templates on their own, with no manager started, so a renamed node or a
// dropped trigger fails here at the very path constants the views define.
class CarTemplatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cw::ResetWorld();
    // Component types are registered before a template loads, since the loader builds components
    // from the type names written in it.
    eng::RegisterBuiltinComponents();
    cw::RegisterSceneProxies();
    eng::ComponentRegistry::Register<cw::GameOverWindow>("GameOverWindow");
    eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
  }
  void TearDown() override { cw::ResetWorld(); }
  // Each issue in the load report becomes a failure naming the asset and node, yet the node is
  // still returned so that later checks can run. It can be null, so callers assert it before use.
  static std::unique_ptr<eng::Node> Load(const std::string& asset) {
    eng::PrefabReport report;
    auto node = eng::PrefabLoader::FromAsset(asset, report);
    EXPECT_TRUE(node) << asset;
    for (const auto& issue : report.issues()) ADD_FAILURE() << asset << " " << issue.nodePath << ": " << issue.message;
    return node;
  }
};

TEST_F(CarTemplatesTest, EnvironmentParkingAndShowcase) {
  auto env = Load("Prefab/Env/Env");
  ASSERT_TRUE(env);
  const auto* lift = env->Find(cw::BattleMgr::kLiftPath);
  ASSERT_TRUE(lift && lift->GetComponent<eng::Animator>());
  const eng::AnimController* c = lift->GetComponent<eng::Animator>()->controller();
  // Lift steps count from 0 and triggers from 1: step 2 is raised by Lift3, so eight part groups
  // need Lift1 to Lift8. A negative index means the trigger is missing.
  for (int n = 1; n <= 8; ++n) EXPECT_GE(c->FindTrigger("Lift" + std::to_string(n)), 0) << n;
  // The path is checked before the component, so a missing node fails the expectation instead of
  // being dereferenced.
  EXPECT_TRUE(env->Find(cw::BattleMgr::kGetFxPath) && env->Find(cw::BattleMgr::kGetFxPath)->GetComponent<eng::ParticleSystem>());
  EXPECT_TRUE(env->Find(cw::BattleMgr::kProgressPath));
  EXPECT_TRUE(env->Find(cw::BattleMgr::kFillPath) && env->Find(cw::BattleMgr::kFillPath)->GetComponent<eng::Image>());
  ASSERT_TRUE(env->Find(cw::BattleMgr::kStrollPath));
  EXPECT_GE(env->Find(cw::BattleMgr::kStrollPath)->childCount(), 3u);

  auto park = Load("Prefab/Env/CarParkPos");
  ASSERT_TRUE(park);
  EXPECT_GE(park->childCount(), 4u);

  auto win = Load("ui/Win_GameOverWindow");
  ASSERT_TRUE(win);
  EXPECT_TRUE(win->GetComponent<cw::GameOverWindow>());
  const auto* button = win->Find(cw::GameOverWindow::kButtonPath);
  EXPECT_TRUE(button && button->GetComponent<eng::Button>());
  const auto* model = win->Find(cw::GameOverWindow::kModelPath);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->childCount(), 2u);  // model 1, then model 2
}

TEST_F(CarTemplatesTest, BothModelsAndTheirParkedCopies) {
  for (int m = 1; m <= 2; ++m) {
    SCOPED_TRACE(m);
    auto car = Load("Prefab/Zadazi/Zadazi" + std::to_string(m));
    ASSERT_TRUE(car);
    // One group per part of the table (Index 0..7), then one child that is not a part.
    ASSERT_EQ(car->childCount(), 9u);
    // The g + 1 bound stops before the last child, so with nine children groups 0 to 7 are
    // visited. Pieces must start hidden because the view turns them on as the part progresses; one
    // left active would show on a car with nothing built.
    for (std::size_t g = 0; g + 1 < car->childCount(); ++g) {
      EXPECT_GE(car->GetChild(g)->childCount(), 2u) << "group " << g;
      for (std::size_t i = 0; i < car->GetChild(g)->childCount(); ++i)
        EXPECT_FALSE(car->GetChild(g)->GetChild(i)->activeSelf()) << "pieces start hidden";
    }
    auto parked = Load("Prefab/ZadaziPark/ZadaziPark" + std::to_string(m));
    ASSERT_TRUE(parked);
    ASSERT_TRUE(parked->Find(cw::CarViewMgr::kFxPath));
    EXPECT_GE(parked->Find(cw::CarViewMgr::kFxPath)->childCount(), 1u);
    EXPECT_TRUE(parked->Find(cw::CarViewMgr::kShadowPath));
    ASSERT_TRUE(parked->Find(cw::ParkPosView::kTirePath));
    std::vector<eng::Animator*> tires;
    // The true argument includes inactive nodes, so a hidden tire is still counted and then caught
    // by the activeSelf check instead of just lowering the count.
    parked->Find(cw::ParkPosView::kTirePath)->GetComponentsInChildren(tires, true);
    ASSERT_EQ(tires.size(), 4u);
    for (const eng::Animator* t : tires) {
      EXPECT_GE(t->controller()->FindTrigger(cw::ParkPosView::kTireTrigger), 0);
      // A car restored at start-up never plays "Show": its tires must stand as they are.
      EXPECT_TRUE(t->GetNode().activeSelf());
    }
    // Parked and building cars stand the same way: a flown-in copy keeps the building car's turn.
    EXPECT_EQ(parked->localRotation(), car->localRotation());
  }
}

}  // namespace
}  // namespace cwtest
