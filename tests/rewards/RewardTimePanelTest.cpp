#include <gtest/gtest.h>

#include "core/LocalAssetMgr.hpp"
#include "platform/scene/Node.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Graphic.hpp"
#include "rewards/RewardWorld.hpp"
#include "ui/RewardTimePanelProxy.hpp"

namespace cw {
namespace {

using T = ADRewardType;

class RewardTimePanelTest : public cwtest::RewardWorldTest {
 protected:
  /// The panel as the main screen builds it from its template.
  std::unique_ptr<RewardTimePanelProxy> OpenPanel() {
    auto templ = LocalAssetMgr::Instance().Load_UIPrefab("ADRewardTime");
    EXPECT_NE(templ, nullptr);
    eng::Node& node = eng::Scene::Current().Instantiate(*templ, nullptr);
    auto panel = std::make_unique<RewardTimePanelProxy>(&node);
    panel->SetData();
    return panel;
  }
  void RunPanel(RewardTimePanelProxy& panel, double seconds, float dt = 0.125f) {
    for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i) {
      Run(dt, dt);
      panel.Update(dt);
    }
  }
  static bool Visible(const ADRewardBtnView* b) { return b && b->go->activeSelf(); }
  static bool Visible(const ADRewardTimeView* v) { return v && v->go->activeSelf(); }
  static std::string Text(const ADRewardBtnView* b) { return b->txtTime->text(); }
  static std::string Text(const ADRewardTimeView* v) { return v->txtTime->text(); }
  cwtest::MainScreenRelay relay;
};

TEST_F(RewardTimePanelTest, OffersCountDownAndGrantsTurnIntoBadges) {
  Run(60.0 + 61.5);  // every offer has been up 61.5 s when the main screen opens
  auto panel = OpenPanel();
  for (T t : {T::Manager, T::CarWorker, T::Resources}) EXPECT_TRUE(Visible(panel->GetBtn(t))) << EnumName(t);
  EXPECT_EQ(panel->GetView(T::Resources), nullptr);  // the package runs no time: no badge
  RunPanel(*panel, 1.0);
  EXPECT_EQ(Text(panel->GetBtn(T::Manager)), "03:57");  // 237.5 s left, the fraction dropped
  RunPanel(*panel, 0.875);
  EXPECT_EQ(Text(panel->GetBtn(T::Manager)), "03:57");  // redrawn at most once a second
  RunPanel(*panel, 0.125);
  EXPECT_EQ(Text(panel->GetBtn(T::Manager)), "03:56");

  ADRewardMgr::Instance().GetInfo(T::Manager)->Use();
  EXPECT_FALSE(Visible(panel->GetBtn(T::Manager)));
  EXPECT_TRUE(Visible(panel->GetView(T::Manager)));
  EXPECT_EQ(Text(panel->GetView(T::Manager)), "02:00");
  RunPanel(*panel, 30.0);
  EXPECT_EQ(Text(panel->GetView(T::Manager)), "01:30");

  // The main screen closes and opens again: the badge comes back with the time left.
  panel->ClearData();
  panel.reset();
  Run(30.0);
  panel = OpenPanel();
  EXPECT_TRUE(Visible(panel->GetView(T::Manager)));
  EXPECT_EQ(Text(panel->GetView(T::Manager)), "01:00");
  RunPanel(*panel, 60.0);
  EXPECT_FALSE(Visible(panel->GetView(T::Manager)));
  EXPECT_FALSE(Visible(panel->GetBtn(T::Manager)));
}

TEST_F(RewardTimePanelTest, TappedOfferOpensTheAdsWindowAndThePackageComesBackAMinuteLater) {
  auto panel = OpenPanel();
  for (T t : {T::Manager, T::CarWorker, T::Resources}) EXPECT_FALSE(Visible(panel->GetBtn(t)));
  RunPanel(*panel, 60.0);
  ADRewardBtnView* package = panel->GetBtn(T::Resources);
  ASSERT_TRUE(Visible(package));
  package->button->Click();
  ASSERT_TRUE(WindowOpen());
  EXPECT_EQ(Window().curRewardType, T::Resources);
  Panel(T::Resources).button->Click();
  RunPanel(*panel, 2.5);
  EXPECT_FALSE(WindowOpen());
  EXPECT_FALSE(Visible(package));
  RunPanel(*panel, 59.0);
  EXPECT_FALSE(Visible(package));
  RunPanel(*panel, 2.0);
  EXPECT_TRUE(Visible(package));
}

}  // namespace
}  // namespace cw
