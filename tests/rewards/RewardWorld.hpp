#pragma once
// The world the reward screens are tested in: the economy fixture's tables and managers, the
// shipped window templates, the reward timers and the reward windows installed as at start-up,
// and a wall clock that moves with the frames.
#include <gtest/gtest.h>

#include <cmath>

#include "core/LocalSave.hpp"
#include "game/World.hpp"
#include "economy/EconomyFixture.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/host/FrameDriver.hpp"
#include "rewards/ADRewardMgr.hpp"
#include "rewards/RewardTestSupport.hpp"
#include "services/SDKBundle.hpp"
#include "ui/AdsWindow.hpp"
#include "ui/WindowMgr.hpp"

namespace cwtest {

constexpr double kStartClock = 1'800'000'000.0;

struct FreshRewardWorld {
  FreshRewardWorld() {
    cw::ResetWorld();
    eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
    InstallTables(DefaultFacilities(), DefaultParts());
  }
};

/// The main screen's part: it forwards every offer to its reward panel as ADRewardShowBtn.
struct MainScreenRelay {
  MainScreenRelay() { cw::Send::RegisterMsg(cw::SendType::ADRewardShow, cw::BroadcastCallBack::Of<&MainScreenRelay::On>(this)); }
  ~MainScreenRelay() {
    if (cw::Send::Exists()) cw::Send::UnregisterMsg(cw::SendType::ADRewardShow, cw::BroadcastCallBack::Of<&MainScreenRelay::On>(this));
  }
  MainScreenRelay(const MainScreenRelay&) = delete;
  MainScreenRelay& operator=(const MainScreenRelay&) = delete;
  void On(cw::Payload p) { cw::Send::SendMsg(cw::SendType::ADRewardShowBtn, {p[0]}); }
};

class RewardWorldTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override { cw::ResetWorld(); }
  /// The managers' start-up (the reward windows are hooked in by the world's reset).
  static void Start() {
    StartManagers();
    cw::ADRewardMgr::Instance().Init();
  }
  /// Kills the process and starts again on the same save store, `later` seconds on.
  void Restart(double later) {
    const auto saved = cw::LocalSave::Entries();
    cw::ResetWorld();
    eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
    InstallTables(DefaultFacilities(), DefaultParts());
    std::string error;
    ASSERT_TRUE(cw::LocalSave::ReplaceAll(saved, &error)) << error;
    clock.now += later;
    eng::WallClock::SetSource([this] { return clock.now; });
    Start();
  }
  /// Frames of `dt` seconds: the scene (advertisements, routines), then the reward timers.
  void Run(double seconds, float dt = 0.125f) {
    const int frames = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < frames; ++i) {
      clock.now += dt;
      eng::FrameDriver::Step(dt);
      cw::ADRewardMgr::Instance().Update(dt);
    }
  }
  static cw::AdsWindow& Window() { return *cw::AdsWindow::Instance(); }
  static bool WindowOpen() { return cw::WindowMgr::Instance().IsOpen("AdsWindow"); }
  static cw::AdsPanelView& Panel(cw::ADRewardType type) {
    for (const auto& p : Window().viewDic())
      if (p->type == type) return *p;
    throw std::logic_error("no panel");
  }
  static cw::FacilityData& Fac(int index) { return *cw::FacilityMgr::Instance().GetFacilityDataByID(index); }
  static cw::FacilityPointData& Metal() { return *cw::FacilityMgr::Instance().MetalFacility(); }
  static cw::FacilityPointData& Glass() { return *cw::FacilityMgr::Instance().GlassFacility(); }

  FreshRewardWorld fresh;
  ManualClock clock{kStartClock};
};

}  // namespace cwtest
