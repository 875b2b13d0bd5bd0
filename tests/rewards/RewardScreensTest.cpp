// The reward screens drawn and tapped as a player sees them, in a 540 x 960 window: the reward
// panel with offers and a running badge, the ads window opened by a tap on an offer, the stand-in
// advertisement (which must keep taps from the game), and the offline earnings window. With
// CW_SCREENSHOT_DIR set the four screens are also written there (tools/reward_screenshots.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "core/LocalAssetMgr.hpp"
#include "platform/gfx/Bitmap.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/scene/Node.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/window/WindowHost.hpp"
#include "rewards/OfflineMgr.hpp"
#include "rewards/RewardWorld.hpp"
#include "rewards/StandInAdView.hpp"
#include "ui/RewardTimePanelProxy.hpp"

namespace cw {
namespace {

using T = ADRewardType;

class RewardScreensTest : public cwtest::RewardWorldTest {
 protected:
  void SetUp() override {
    RewardWorldTest::SetUp();
    eng::WindowConfig c;
    c.width = 540;
    c.height = 960;
    c.visible = false;
    if (!host.Open(c)) GTEST_SKIP() << "no display: run under xvfb-run (tools/test.sh does)";
    if (const char* dir = std::getenv("CW_SCREENSHOT_DIR")) shots = std::filesystem::path(dir);
  }
  /// Frames of `dt` seconds drawn in the window, with the main screen's panel ticking.
  void Play(double seconds, float dt = 0.25f) {
    for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i) {
      clock.now += dt;
      host.Frame(dt);
      ADRewardMgr::Instance().Update(dt);
      if (panel) panel->Update(dt);
    }
  }
  void Shot(const char* name) {
    host.Frame(0.0f, nullptr);  // lay out what the last frame changed
    if (!shots) return;
    const std::filesystem::path file = *shots / name;
    host.Frame(0.0f, &file);
  }
  static void TapOn(eng::Node& node) {
    auto* rect = node.GetComponent<eng::RectTransform>();
    ASSERT_TRUE(rect && rect->laidOut()) << node.name();
    eng::PointerRouter::Tap(rect->ScreenCenter());
  }
  /// What the main screen does: hosts the panel on its canvas and forwards offers to it.
  void OpenMainScreen() {
    eng::Node& screen = eng::Scene::Current().CreateNode("MainScreen");
    screen.AddComponent<eng::Canvas>();
    auto templ = LocalAssetMgr::Instance().Load_UIPrefab("ADRewardTime");
    ASSERT_NE(templ, nullptr);
    panel = std::make_unique<RewardTimePanelProxy>(&eng::Scene::Current().Instantiate(*templ, &screen));
    panel->SetData();
  }

  eng::WindowHost host;
  std::optional<std::filesystem::path> shots;
  std::unique_ptr<RewardTimePanelProxy> panel;
  cwtest::MainScreenRelay relay;
};

TEST_F(RewardScreensTest, OfferTappedWatchedAndPaidThenOfflineEarningsOnReturn) {
  if (auto site = LocalAssetMgr::Instance().Load_Prefab("Fixture/Site")) eng::Scene::Current().Instantiate(*site, nullptr);
  OpenMainScreen();
  Play(60.0);
  ADRewardMgr::Instance().GetInfo(T::Manager)->Use();
  Play(20.0);
  EXPECT_EQ(panel->GetView(T::Manager)->txtTime->text(), "01:40");
  EXPECT_EQ(panel->GetBtn(T::CarWorker)->txtTime->text(), "04:40");
  Shot("reward-panel.png");

  TapOn(*panel->GetBtn(T::CarWorker)->go);
  ASSERT_TRUE(WindowOpen());
  EXPECT_EQ(Window().curRewardType, T::CarWorker);
  Play(0.25);
  Shot("ads-window.png");

  TapOn(Panel(T::CarWorker).button->GetNode());
  Play(0.75);
  ASSERT_TRUE(StandInAdView::Instance().IsShowing());
  Shot("stand-in-ad.png");
  // The advertisement covers everything: a tap on the window's close button does not reach it.
  TapOn(Window().btnClose->GetNode());
  EXPECT_TRUE(WindowOpen());
  eng::Bitmap frame;
  ASSERT_TRUE(eng::Renderer::Get().ReadBackBuffer(frame));
  const std::uint8_t* corner = frame.At(20, frame.height / 2);
  EXPECT_LT(corner[0] + corner[1] + corner[2], 3 * 60) << "the advertisement's dark backdrop fills the screen";
  Play(1.5);
  EXPECT_FALSE(StandInAdView::Instance().IsShowing());
  EXPECT_FALSE(WindowOpen());
  EXPECT_EQ(ADRewardMgr::Instance().GetInfo(T::CarWorker)->state, ADRewardState::InUse);

  // Back after half an hour away.
  const int metal0 = Metal().ResCount();
  LocalSave::SetString("OfflineDate", std::to_string(static_cast<std::int64_t>(clock.now) - 1800));
  OfflineMgr::Instance().Init();
  ASSERT_TRUE(WindowOpen());
  Play(0.25);
  EXPECT_EQ(Panel(T::Offline).txtIron->text(), "144");
  Shot("offline-earnings.png");
  TapOn(Panel(T::Offline).btnCollect->GetNode());
  EXPECT_FALSE(WindowOpen());
  EXPECT_EQ(Metal().ResCount(), metal0 + 144);
}

}  // namespace
}  // namespace cw
