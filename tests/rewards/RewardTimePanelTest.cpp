#include <gtest/gtest.h>

#include <algorithm>

#include "core/LocalAssetMgr.hpp"
#include "platform/scene/Node.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/tween/Tween.hpp"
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


// The flying package as the main screen builds it: the template's root on a fresh node.
class FlyRewardTest : public RewardTimePanelTest {
 protected:
  void SetUp() override {
    RewardTimePanelTest::SetUp();
    auto templ = LocalAssetMgr::Instance().Load_UIPrefab("FlyReward");
    ASSERT_NE(templ, nullptr);
    fly = std::make_unique<FlyRewardProxy>(&eng::Scene::Current().Instantiate(*templ, nullptr));
    ASSERT_NE(fly->button, nullptr);
    fly->SetData();
  }
  eng::Node& Btn() { return fly->button->GetNode(); }
  bool Shown() { return Btn().activeSelf(); }
  float X() { return Btn().localPosition().x; }
  float Y() { return Btn().localPosition().y; }
  std::unique_ptr<FlyRewardProxy> fly;
};

TEST_F(FlyRewardTest, FliesInWithTheOfferLandsBobsAndLeavesUnpaidWhenItLapses) {
  Run(59.875);
  EXPECT_FALSE(Shown());
  Run(0.125);  // the package is offered: the button appears beyond the right edge
  ASSERT_TRUE(Shown());
  EXPECT_FLOAT_EQ(X(), FlyRewardProxy::kStartX);
  Run(0.5);
  EXPECT_GT(X(), 0.0f);
  EXPECT_LT(X(), FlyRewardProxy::kStartX);
  EXPECT_GT(Y(), fly->curY);  // still coming down
  EXPECT_FALSE(fly->landed());
  Run(FlyRewardProxy::kFlyTime);
  EXPECT_TRUE(fly->landed());
  EXPECT_FLOAT_EQ(X(), 0.0f);
  float low = Y(), high = Y();
  for (int i = 0; i < 24; ++i) {  // about three bobs
    Run(0.125);
    low = std::min(low, Y());
    high = std::max(high, Y());
  }
  EXPECT_NEAR(low, fly->curY, 1.0f);
  EXPECT_NEAR(high, fly->curY + FlyRewardProxy::kBobHeight, 1.0f);

  const int metal0 = Metal().ResCount();
  Run(300.0);  // the offer lapses untouched
  EXPECT_FALSE(Shown());
  EXPECT_EQ(eng::Tweens::KillTweensOf(Btn()), 0);  // the bob stopped with it
  EXPECT_EQ(Metal().ResCount(), metal0);
  Run(54.0);
  EXPECT_FALSE(Shown());
  for (int i = 0; i < 80 && !Shown(); ++i) Run(0.125);  // the next offer, a minute after the lapse
  EXPECT_TRUE(Shown());
  EXPECT_FLOAT_EQ(X(), FlyRewardProxy::kStartX);  // flies in again from the edge
  EXPECT_FALSE(fly->landed());
}

TEST_F(FlyRewardTest, PackageIsPaidOnceWhereverTheFlightIsCut) {
  // Where the flight is when it is tapped, and what happens to it while the advertisement plays.
  struct Case {
    const char* name;
    double flownBeforeTap;
    bool screenClosesDuringAd;
    bool tappedTwice;
  };
  const Case cases[] = {
      {"tapped in flight, lands under the window", 0.25, false, false},
      {"tapped after landing", 3.0, false, true},
      {"tapped in flight, main screen closed mid-advertisement", 0.25, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ADRewardInfo& info = *ADRewardMgr::Instance().GetInfo(T::Resources);
    while (info.state != ADRewardState::Show) Run(0.125);
    Run(c.flownBeforeTap);
    ASSERT_TRUE(Shown());
    const int metal0 = Metal().ResCount(), glass0 = Glass().ResCount();
    fly->button->Click();
    if (c.tappedTwice) fly->button->Click();
    ASSERT_TRUE(WindowOpen());
    EXPECT_EQ(Window().curRewardType, T::Resources);
    Panel(T::Resources).button->Click();
    if (c.screenClosesDuringAd) fly->ClearData();
    Run(2.5);
    if (c.screenClosesDuringAd) fly->SetData();  // the main screen opens again
    EXPECT_FALSE(WindowOpen());
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Metal().ResCount(), metal0 + 48);
    EXPECT_EQ(Glass().ResCount(), glass0 + 24);
    Run(10.0);
    EXPECT_FALSE(Shown());  // no flight until the next offer
    EXPECT_EQ(Metal().ResCount(), metal0 + 48);
  }
}

}  // namespace
}  // namespace cw
