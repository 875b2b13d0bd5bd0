/*
 * Runs interface tweens frame by frame at 60 frames a second and checks their values midway, at
 * the end, and after their target is destroyed. Time and scene are global, so the fixture resets
 * both first.
 */
#include <gtest/gtest.h>

#include "platform/host/FrameDriver.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/time/Time.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiTweens.hpp"

namespace eng {
namespace {

class UiTweensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene::Reset();
    Time::Reset();
  }
};

TEST_F(UiTweensTest, FadeAndFillReachTheirEndInTheLastFrameWithLinearEasing) {
  Node& n = Scene::Current().CreateNode("Panel");
  n.AddComponent<RectTransform>();
  auto& group = n.AddComponent<CanvasGroup>();
  auto& image = n.AddComponent<Image>();
  image.SetFillAmount(0.0f);
  bool faded = false;
  UiTweens::Fade(group, 0.0f, 0.5f).SetEase(Ease::Linear).OnComplete([&] { faded = true; });
  UiTweens::Fill(image, 1.0f, 0.5f).SetEase(Ease::Linear);
  // 15 frames are 0.25 of the 0.5 seconds, so linear easing gives one half for both values.
  for (int i = 0; i < 15; ++i) FrameDriver::Step(1.0f / 60);
  EXPECT_NEAR(group.alpha(), 0.5f, 1e-4f);
  EXPECT_NEAR(image.fillAmount(), 0.5f, 1e-4f);
  EXPECT_FALSE(faded);
  for (int i = 0; i < 15; ++i) FrameDriver::Step(1.0f / 60);
  // Compared exactly: the 30th frame must land on the end value, without a rounding remainder.
  EXPECT_EQ(group.alpha(), 0.0f);
  EXPECT_EQ(image.fillAmount(), 1.0f);
  EXPECT_TRUE(faded);
}

TEST_F(UiTweensTest, DestroyedImageStopsItsFillQuietly) {
  Node& n = Scene::Current().CreateNode("Bar");
  n.AddComponent<RectTransform>();
  auto& image = n.AddComponent<Image>();
  bool called = false;
  UiTweens::Fill(image, 0.0f, 0.2f).OnComplete([&] { called = true; });
  FrameDriver::Step(1.0f / 60);
  Scene::Current().Destroy(n);
  // The fill would have ended after 12 frames, so 30 leave ample time for a wrong callback.
  for (int i = 0; i < 30; ++i) FrameDriver::Step(1.0f / 60);
  EXPECT_FALSE(called);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

}  // namespace
}  // namespace eng
