// The build overlay over the shipped "BuildUI" template: rows per material, the boost button's
// one-frame delay and its reward, and the site base's stand position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LocalSave.hpp"
#include "core/ObjectPool.hpp"
#include "economy/IBuildData.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/host/HeadlessHost.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefab/Prefab.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Graphic.hpp"
#include "views/common/BuildUI.hpp"
#include "views/common/IBuild.hpp"
#include "FakePorts.hpp"

namespace cw {
namespace {

using E = EnumCurrencyType;

/// A buildable with chosen materials, counts and task kind.
class FakeBuild : public IBuildData {
 public:
  explicit FakeBuild(WorkerTaskType type) : type_(type) {}
  // Adds one material to both containers: the list of types and the records looked up by type.
  // Each call stands for one row of the overlay.
  void Need(E material, int cost, int delivered) {
    auto record = std::make_unique<cw::BuildData>(7, "Fake", SendType::FacilityCurrencyChange, material, cost, 0);
    record->SetCost(0);
    record->SetBuildCount(delivered);
    buildCurrencyTypeList.push_back(material);
    buildDataDic.Set(material, std::move(record));
  }
  // Adds to the delivered count. The material must have gone through Need first, because the
  // result of Find is used directly. Only the data changes here; the test calls RefreshCurrency to
  // have the overlay redraw.
  void Deliver(E material, int count) { buildDataDic.Find(material)->SetBuildCount(buildDataDic.Find(material)->BuildCount() + count); }
  void Forget() {
    buildDataDic.Clear();
    buildCurrencyTypeList.clear();
  }
  // The share is taken over the units of all materials together, not as an average of the rows: 12
  // of 40 and 0 of 25 give 12/65, about 0.185, where an average would give 0.15.
  float GetProgress() const override { return SumProgress(); }
  WorkerTaskType GetTaskType() const override { return type_; }

 private:
  WorkerTaskType type_;
};

// The two anchors differ in height, 4 against 3, so a test can tell from the overlay's position
// which of them it used.
class Site : public IBuild {
 public:
  using IBuild::IBuild;
  glm::vec3 GetBuildUIPos() override { return {1, 4, 2}; }
  glm::vec3 GetSchedulePos() override { return {1, 3, 2}; }
};


class BuildUITest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorld();
    eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
    eng::RegisterBuiltinComponents();
    ObjectPool::Instance().Init();
    // The boost button's requests end up in opener, which lists the reward types asked for, in
    // order.
    cw::fake::ReplacePort<IOffers>(&GamePorts::offers, &opener);
    siteNode = &eng::Scene::Current().CreateNode("Site");
    site = std::make_unique<Site>(siteNode);
    overlayNode = ObjectPool::Instance().Get(BuildUI::kPoolGroup, BuildUI::kTemplate, false);
    ASSERT_NE(overlayNode, nullptr);
    overlay = std::make_unique<BuildUI>(overlayNode);
  }
  void TearDown() override {
    // The overlay and the site were built on nodes of the scene, so they are released before the
    // world is reset.
    overlay.reset();
    site.reset();
    ResetWorld();
  }
  // Binds a buildable to the overlay by way of the site. The state is set first because the
  // overlay shows itself only for a buildable that is Building; tests of other states call SetData
  // themselves.
  void Show(FakeBuild& build) {
    build.SetState(BuildingState::Building);
    site->BuildData = &build;
    overlay->SetData(site.get());
  }
  std::vector<std::string> VisibleRows() const {
    std::vector<std::string> out;
    eng::Node* layout = overlayNode->Find("content/layout");
    for (std::size_t i = 0; i < layout->childCount(); ++i) {
      eng::Node* row = layout->GetChild(i);
      // The layout also holds its background, and rows that are not needed stay in it as inactive
      // children, so both are passed over.
      if (row->name() == "bg" || !row->activeSelf()) continue;
      const eng::Image* icon = row->Find("img")->GetComponent<eng::Image>();
      // The prefix makes a row without a sprite fail the same comparison as a wrong count, as in
      // "no icon 12/40" against "icon 12/40".
      out.push_back((icon->sprite() ? "icon " : "no icon ") + row->Find("Text")->GetComponent<eng::Text>()->text());
    }
    return out;
  }
  // Reads the button's own flag, not whether it can be seen: it stays meaningful while the whole
  // overlay is inactive, which the hiding checks rely on.
  bool BoostShown() const { return overlayNode->Find("content/Boost")->activeSelf(); }

  cw::fake::RecordingOffers opener;
  eng::Node* siteNode = nullptr;
  std::unique_ptr<Site> site;
  eng::Node* overlayNode = nullptr;
  std::unique_ptr<BuildUI> overlay;
};

TEST_F(BuildUITest, RowsFollowTheMaterialsAndAreReusedAcrossBuildables) {
  FakeBuild part(WorkerTaskType::BuildCar);
  part.Need(E::Glass, 40, 12);
  part.Need(E::Metal, 25, 0);
  Show(part);
  EXPECT_TRUE(overlayNode->activeSelf());
  EXPECT_EQ(VisibleRows(), (std::vector<std::string>{"icon 12/40", "icon 0/25"}));
  // No frame has run yet, so on binding the bar has to take its value at once; easing is only for
  // later deliveries.
  EXPECT_NEAR(overlayNode->Find(BuildUI::kFillPath)->GetComponent<eng::Image>()->fillAmount(), 12.0f / 65.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(overlayNode->position(), glm::vec3(1, 4, 2)), 0.0f, 1e-5f);

  // A delivery redraws the rows and eases the bar towards the new share.
  part.Deliver(E::Metal, 5);
  overlay->RefreshCurrency();
  eng::HeadlessHost host;
  // Gives the bar's easing time to finish: 12 + 5 of 65 units are in by then.
  host.RunSeconds(0.2);
  EXPECT_EQ(VisibleRows(), (std::vector<std::string>{"icon 12/40", "icon 5/25"}));
  EXPECT_NEAR(overlayNode->Find(BuildUI::kFillPath)->GetComponent<eng::Image>()->fillAmount(), 17.0f / 65.0f, 1e-5f);

  FakeBuild facility(WorkerTaskType::BuildFacility);
  facility.Need(E::Metal, 6, 1);
  // The same overlay moves on to a buildable with one material, so the first row is rewritten and
  // the second has to disappear.
  Show(facility);
  EXPECT_EQ(VisibleRows(), (std::vector<std::string>{"icon 1/6"}));
  EXPECT_EQ(overlay->Rows().size(), 2u);  // the second row is kept for later, hidden
}

TEST_F(BuildUITest, BoostAppearsOneFrameLaterHidesWithTheOverlayAndAsksForTheRightReward) {
  eng::HeadlessHost host;
  FakeBuild part(WorkerTaskType::BuildCar);
  part.Need(E::Glass, 4, 0);
  Show(part);
  EXPECT_FALSE(BoostShown());
  host.RunFrames(1);
  EXPECT_TRUE(BoostShown());

  // Hidden before its frame came: the pending show must not bring it back.
  overlay->HideUI();
  EXPECT_FALSE(overlayNode->activeSelf());
  overlay->ShowUI();
  overlay->HideUI();
  // More than the single frame that the button waits for, so a show left pending by ShowUI would
  // have come through by now.
  host.RunFrames(2);
  EXPECT_FALSE(BoostShown());

  overlay->ShowUI();
  host.RunFrames(1);
  overlayNode->Find(BuildUI::kBoostPath)->GetComponent<eng::Button>()->Click();
  FakeBuild facility(WorkerTaskType::BuildFacility);
  facility.Need(E::Metal, 4, 0);
  Show(facility);
  // The button needs its frame again after the new binding before it can be pressed.
  host.RunFrames(1);
  overlayNode->Find(BuildUI::kBoostPath)->GetComponent<eng::Button>()->Click();
  // A car part asks for CompleteAirPart and a facility for CompleteBuild. Exactly two entries also
  // show that binding a second buildable did not make one click count twice.
  EXPECT_EQ(opener.opened, (std::vector<ADRewardType>{ADRewardType::CompleteAirPart, ADRewardType::CompleteBuild}));
}

TEST_F(BuildUITest, OnlyABuildingBuildableShowsAndTheTimerModeKeepsActivity) {
  FakeBuild facility(WorkerTaskType::BuildFacility);
  facility.Need(E::Metal, 4, 4);
  // Everything is delivered, 4 of 4, but the state is not Building. Show would force that state,
  // so the binding is done by hand.
  facility.SetState(BuildingState::WaitBuildOver);
  site->BuildData = &facility;
  overlay->SetData(site.get());
  EXPECT_FALSE(overlayNode->activeSelf());
  overlay->ShowUI();  // not Building: nothing
  EXPECT_FALSE(overlayNode->activeSelf());

  // Swaps content for schedule and moves the overlay to the schedule anchor, but leaves the
  // overlay's own active flag as it was, here off.
  overlay->ShowBuildUI();
  EXPECT_FALSE(overlayNode->activeSelf());
  EXPECT_TRUE(overlayNode->Find(BuildUI::kSchedulePath)->activeSelf());
  EXPECT_FALSE(overlayNode->Find(BuildUI::kContentPath)->activeSelf());
  EXPECT_NEAR(glm::distance(overlayNode->position(), glm::vec3(1, 3, 2)), 0.0f, 1e-5f);

  overlay->ClearData();
  overlay->RefreshCurrency();  // unbound: nothing
  overlay->OnBtnBoostClick();
  EXPECT_TRUE(opener.opened.empty());
}

TEST_F(BuildUITest, ATemplateWithoutItsNodesIsReportedOnceAndNothingBreaks) {
  // Declared before the overlays so that messages from their constructors are captured too.
  eng::log::LogCapture log;
  eng::Node& bare = eng::Scene::Current().CreateNode("BareOverlay");
  BuildUI a(&bare);
  // A second overlay on the same bare node: the counts below must stay at 1 although two overlays
  // look for the same nodes.
  BuildUI b(&bare);
  FakeBuild part(WorkerTaskType::BuildCar);
  part.Need(E::Glass, 4, 1);
  // This shows the fixture's own complete overlay; its use here is to make the part Building and
  // bind it to the site, which the bare overlay then takes over.
  Show(part);
  a.SetData(site.get());
  a.RefreshCurrency();
  a.ShowBuildUI();
  a.RefreshBuildTime();
  EXPECT_EQ(log.Count("view template BareOverlay: missing node \"content/layout/ResItem\""), 1u);
  EXPECT_EQ(log.Count("view template BareOverlay: missing node \"schedule/fill\""), 1u);
  // An overlay without any node must accept a binding and a hide as well.
  BuildUI none(nullptr);
  none.SetData(site.get());
  none.HideUI();
}

TEST(IBuildStandPos, StandsInTheFrontHalfAtOneAndAHalfUnitsOrAtTheCentre) {
  ResetWorld();
  eng::Node& n = eng::Scene::Current().CreateNode("Facility");
  n.SetPosition({10, 0, 5});
  IBuild site(&n);
  // Ten units straight ahead along z, so being in the front half comes down to p.z >= 5: (10, 0,
  // 6.5) and (11.5, 0, 5) both qualify, (10, 0, 3.5) does not. The loop repeats the call because
  // one position alone would not show that the whole range keeps to this.
  const glm::vec3 from{10, 0, 15};
  for (int i = 0; i < 200; ++i) {
    const glm::vec3 p = site.GetStandPos(from);
    EXPECT_NEAR(glm::distance(p, glm::vec3(10, 0, 5)), 1.5f, 1e-4f);
    EXPECT_GE(p.z - 5.0f, -1e-4f) << "behind the site";
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
  }
  // Coming from the centre itself gives no direction to face, so the answer is the centre and not
  // a point 1.5 away.
  EXPECT_EQ(site.GetStandPos({10, 0, 5}), glm::vec3(10, 0, 5));
  EXPECT_EQ(site.GetBuildUIPos(), glm::vec3(0));
  ResetWorld();
}

}  // namespace
}  // namespace cw
