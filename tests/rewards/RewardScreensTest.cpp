// The reward screens in the real game, drawn in a 540 x 960 window and played with taps only: the
// main screen's reward panel with its offers and a running badge, the ads window opened by a tap
// on an offer, the stand-in advertisement (which must keep taps from the game), and the offline
// earnings window after the app was away. With CW_SCREENSHOT_DIR set the four screens are written
// there too (tools/reward_screenshots.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "game/Launch.hpp"
#include "core/LocalSave.hpp"
#include "economy/FacilityMgr.hpp"
#include "economy/FacilityPointData.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/gfx/Bitmap.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/scene/Node.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/window/WindowHost.hpp"
#include "player/PlayerOps.hpp"
#include "rewards/ADRewardMgr.hpp"
#include "rewards/RewardTestSupport.hpp"
#include "rewards/StandInAdView.hpp"
#include "services/SDKBundle.hpp"
#include "ui/AdsWindow.hpp"
#include "ui/MainWindow.hpp"
#include "ui/RewardTimePanelProxy.hpp"
#include "ui/WindowMgr.hpp"

namespace cw {
namespace {

using T = ADRewardType;

struct FreshGame {
  FreshGame() {
    ResetWorld();
    eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
  }
};

class RewardScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::WindowConfig c;
    c.width = 540;
    c.height = 960;
    c.visible = false;
    if (!host.Open(c)) GTEST_SKIP() << "no display: run under xvfb-run (tools/test.sh does)";
    if (const char* dir = std::getenv("CW_SCREENSHOT_DIR")) shots = std::filesystem::path(dir);
    eng::Scene::Current().CreateNode("Launch").AddComponent<Launch>();  // as the game starts
  }
  void TearDown() override { ResetWorld(); }
  /// Frames of `dt` seconds of the whole game, drawn in the window; the wall clock moves along.
  void Play(double seconds, float dt = 0.25f) {
    for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i) {
      clock.now += dt;
      host.Frame(dt);
    }
  }
  void Shot(const char* name) {
    if (!shots) return;
    const std::filesystem::path file = *shots / name;
    host.Frame(0.0f, &file);
  }
  static void TapOn(eng::Node& node) {
    auto* rect = node.GetComponent<eng::RectTransform>();
    ASSERT_TRUE(rect && rect->laidOut()) << node.name();
    eng::PointerRouter::Tap(rect->ScreenCenter());
  }
  static RewardTimePanelProxy* Panel() {
    MainWindow* main = MainWindow::Instance();
    return main ? dynamic_cast<RewardTimePanelProxy*>(main->rewardTimeProxy.get()) : nullptr;
  }
  static AdsPanelView& AdsPanel(T type) {
    for (const auto& p : AdsWindow::Instance()->viewDic())
      if (p->type == type) return *p;
    throw std::logic_error("no panel");
  }
  static bool AdsOpen() { return WindowMgr::Instance().IsOpen("AdsWindow"); }

  FreshGame fresh;
  cwtest::ManualClock clock{1'800'000'000.0};
  eng::WindowHost host;
  std::optional<std::filesystem::path> shots;
};

TEST_F(RewardScreensTest, OfferTappedWatchedAndPaidThenOfflineEarningsOnReturn) {
  Play(1.5);  // loading, then the main screen
  RewardTimePanelProxy* panel = Panel();
  ASSERT_NE(panel, nullptr) << "the main screen builds the reward panel";
  Play(60.0);
  for (T t : {T::Manager, T::CarWorker, T::Resources}) EXPECT_TRUE(panel->GetBtn(t)->go->activeInHierarchy()) << EnumName(t);
  ADRewardMgr::Instance().GetInfo(T::Manager)->Use();
  Play(20.0);
  EXPECT_EQ(panel->GetView(T::Manager)->txtTime->text(), "01:40");
  // The timers count from start-up, 1.5 s before the main screen: the offer has 4:38 left.
  EXPECT_EQ(panel->GetBtn(T::CarWorker)->txtTime->text(), "04:38");
  Shot("reward-panel.png");

  TapOn(*panel->GetBtn(T::CarWorker)->go);
  ASSERT_TRUE(AdsOpen());
  EXPECT_EQ(AdsWindow::Instance()->curRewardType, T::CarWorker);
  Play(0.5);  // the opening animation
  Shot("ads-window.png");

  TapOn(AdsPanel(T::CarWorker).button->GetNode());
  Play(0.75);
  ASSERT_TRUE(StandInAdView::Instance().IsShowing());
  Shot("stand-in-ad.png");
  // The advertisement covers everything: a tap on the window's close button does not reach it.
  TapOn(AdsWindow::Instance()->btnClose->GetNode());
  EXPECT_TRUE(AdsOpen());
  eng::Bitmap frame;
  ASSERT_TRUE(eng::Renderer::Get().ReadBackBuffer(frame));
  const std::uint8_t* edge = frame.At(10, frame.height / 2);
  EXPECT_LT(edge[0] + edge[1] + edge[2], 3 * 60) << "the advertisement's dark backdrop fills the screen";
  Play(1.5);
  EXPECT_FALSE(StandInAdView::Instance().IsShowing());
  EXPECT_FALSE(AdsOpen());
  EXPECT_EQ(ADRewardMgr::Instance().GetInfo(T::CarWorker)->state, ADRewardState::InUse);
  EXPECT_FALSE(panel->GetBtn(T::CarWorker)->go->activeSelf());

  // The phone is put away for three hours, then picked up again.
  FacilityPointData& metal = *FacilityMgr::Instance().MetalFacility();
  const int metal0 = metal.ResCount();
  const int offered = 1800 / 300 * metal.MaxResCount();
  eng::FrameDriver::Focus(false);
  clock.now += 3 * 3600;
  eng::FrameDriver::Focus(true);
  ASSERT_TRUE(AdsOpen());
  EXPECT_EQ(AdsWindow::Instance()->curRewardType, T::Offline);
  Play(0.5);
  EXPECT_EQ(AdsPanel(T::Offline).txtIron->text(), std::to_string(offered));
  Shot("offline-earnings.png");
  TapOn(AdsPanel(T::Offline).btnCollect->GetNode());
  EXPECT_FALSE(AdsOpen());
  EXPECT_EQ(metal.ResCount(), metal0 + offered);
}

// The service paces instant completion: inside the pace the boost's button counts down and takes
// no press; once the pace has run out it is the plain button again.
TEST_F(RewardScreensTest, APacedBoostCountsDownOnItsButtonUntilItsPaceHasRun) {
  AdSettings::LoadShipped();
  Play(1.5);
  const auto boostOnce = [&](int buildIndex) {
    ASSERT_TRUE(player::StartFacility(buildIndex).ok());
    Play(0.5);
    AdsWindow::OpenWindow(T::CompleteBuild, nullptr);
    Play(0.5);
  };
  boostOnce(1002);
  AdsPanelView& boost = AdsPanel(T::CompleteBuild);
  const eng::Text& label = *boost.button->GetNode().Find("Text")->GetComponent<eng::Text>();
  const std::string plain = label.text();
  EXPECT_TRUE(boost.button->interactable);
  TapOn(boost.button->GetNode());
  Play(2.5);
  ASSERT_FALSE(AdsOpen()) << "watched: the facility is finished and the window closed";
  ASSERT_EQ(FacilityMgr::Instance().GetFacilityData(FacilityType::MetalPieceDevice)->Level(), 1);

  boostOnce(1003);
  ASSERT_TRUE(AdsOpen());
  EXPECT_FALSE(boost.button->interactable);
  EXPECT_EQ(label.text(), "Ready in 1:59");
  Shot("ads-window-paced.png");
  TapOn(boost.button->GetNode());
  Play(0.5);
  EXPECT_FALSE(StandInAdView::Instance().IsShowing()) << "a counting button plays nothing";
  EXPECT_EQ(label.text(), "Ready in 1:58") << "nor does the countdown restart";

  // A shorter pace from the settings takes effect at once.
  ASSERT_TRUE(AdSettings::Load(R"({"rewarded_pacing_s": {"CompleteBuild": 10}})", nullptr));
  Play(0.25);
  EXPECT_EQ(label.text(), "Ready in 0:08");
  Play(8.0);
  EXPECT_TRUE(boost.button->interactable);
  EXPECT_EQ(label.text(), plain);
}

}  // namespace
}  // namespace cw
