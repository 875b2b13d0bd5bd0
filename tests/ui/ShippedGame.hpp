#pragma once
// The shipped game started as the engine starts it and run past its loading screen, for tests
// that drive the real windows.
#include <gtest/gtest.h>

#include "core/GameStateMgr.hpp"
#include "game/Launch.hpp"
#include "game/World.hpp"
#include "platform/assets/AssetRoot.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/scene/Scene.hpp"

namespace cw {

class ShippedGame : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorld();
    eng::AssetRoot::SetRoot(CW_ASSETS_DIR);
    eng::Scene::Current().CreateNode("Launch").AddComponent<Launch>();
    Frames(90);  // past the loading screen
    ASSERT_EQ(GameStateMgr::Instance().curState, GameState::Main);
  }
  /// `n` frames of 1/30 s.
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) eng::FrameDriver::Step(1.0f / 30.0f);
  }
};

}  // namespace cw
