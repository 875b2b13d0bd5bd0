#pragma once
// The factory site as the game runs it: shipped tables and templates, the managers started in
// the game's order and driven in its frame order by a behaviour, frames run headless.
#include <gtest/gtest.h>

#include <functional>

#include "core/LocalSave.hpp"
#include "economy/FacilityData.hpp"
#include "economy/FacilityMgr.hpp"
#include "game/LaunchOrder.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/host/HeadlessHost.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/time/Time.hpp"
#include "refdata/RefDataMgr.hpp"
#include "rewards/ADRewardMgr.hpp"
#include "workers/WorkerMgr.hpp"
#include "workers/WorkerAgent.hpp"

namespace cwtest {

/// Runs the game's per-frame manager updates from inside the scene's frame, as Launch does.
class FrameDriver : public eng::Behaviour {
 public:
  std::string_view TypeName() const override { return "FrameDriver"; }
  std::unique_ptr<eng::Component> Clone() const override { return std::make_unique<FrameDriver>(); }
  void Update() override {
    for (const cw::LaunchStep& step : cw::FrameOrder()) step.run();
  }
};

class SiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cw::ResetWorld();
    eng::AssetRoot::SetRoot(assetRoot);
    cw::RefDataMgr::Instance().InitBasic();
  }
  void TearDown() override { cw::ResetWorld(); }

  /// Every manager's start-up in the game's order, then the frame driver.
  void Start() {
    for (const cw::LaunchStep& step : cw::InitOrder()) step.run();
    eng::Scene::Current().CreateNode("FrameDriver").AddComponent<FrameDriver>();
  }
  /// Runs frames of 1/60 s for `seconds`; `each` (optional) after every frame.
  void Run(double seconds, const std::function<void()>& each = {}) {
    host.RunSeconds(seconds, [&](std::int64_t) {
      if (each) each();
    });
  }
  /// Runs until `done` holds or `limit` seconds passed; returns whether it held.
  bool RunUntil(const std::function<bool()>& done, double limit) {
    const std::int64_t frames = host.FramesFor(limit);
    for (std::int64_t i = 0; i < frames; ++i) {
      if (done()) return true;
      host.RunFrames(1);
    }
    return done();
  }

  static cw::FacilityData& Fac(int index) { return *cw::FacilityMgr::Instance().GetFacilityDataByID(index); }
  static cw::WorkerMgr& Workers() { return cw::WorkerMgr::Instance(); }
  /// Grants (on) or ends the manager reward on its own timer; granted, it runs until ended.
  static void SwitchManagerReward(bool on) {
    cw::ADRewardInfo& timer = *cw::ADRewardMgr::Instance().GetInfo(cw::ADRewardType::Manager);
    timer.maxRewardTime = 1'000'000;
    if (on) timer.Use();
    else timer.Hide();
  }

  std::string assetRoot = CW_ASSETS_DIR;
  eng::HeadlessHost host;
};

}  // namespace cwtest
