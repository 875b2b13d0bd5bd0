#include <gtest/gtest.h>

#include <memory>

#include "platform/fx/ParticleSystem.hpp"
#include "platform/host/FrameDriver.hpp"
#include "platform/prefab/Prefab.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/time/Time.hpp"

namespace {
using eng::FrameDriver;
using eng::ParticleSystem;

// An upgrade effect: a one-shot parent (1 s of emission, particles live 0.5 s) with a child spark.
constexpr const char* kEffect = R"({
  "name": "Effect_Upgrade",
  "components": [{"type": "ParticleSystem", "playOnAwake": false, "duration": 1, "lifetime": 0.5,
                  "rate": 10, "bursts": [[0, 5]], "speed": 2, "size": 0.4, "endSize": 0.0,
                  "color": "#FF000080", "endColor": [1, 1, 0, 0], "maxParticles": 12, "shape": "point"}],
  "children": [{"name": "Spark", "components": [{"type": "ParticleSystem", "playOnAwake": false, "loop": true}]}]
})";

class ParticleSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Scene::Reset();
    eng::Time::Reset();
    eng::RegisterBuiltinComponents();
    eng::PrefabReport report;
    templ_ = eng::PrefabLoader::FromText(kEffect, "fx.json", report);
    ASSERT_TRUE(templ_ && report.clean());
    node_ = &eng::Scene::Current().Instantiate(*templ_, nullptr);
    fx_ = node_->GetComponent<ParticleSystem>();
    spark_ = node_->Find("Spark")->GetComponent<ParticleSystem>();
  }
  std::unique_ptr<eng::Node> templ_;
  eng::Node* node_ = nullptr;
  ParticleSystem* fx_ = nullptr;
  ParticleSystem* spark_ = nullptr;
};

TEST_F(ParticleSystemTest, PlayStateIsRealWithoutAnyoneDrawing) {
  EXPECT_FALSE(fx_->IsPlaying());
  fx_->Play(false);
  EXPECT_TRUE(fx_->IsPlaying());
  EXPECT_FALSE(spark_->IsPlaying());
  // Emission 1 s + the last particle's 0.5 s of life.
  for (int f = 0; f < 14; ++f) FrameDriver::Step(0.1f);
  EXPECT_TRUE(fx_->IsPlaying());
  EXPECT_FALSE(fx_->IsEmitting());
  FrameDriver::Step(0.1f);
  EXPECT_FALSE(fx_->IsPlaying());
  EXPECT_TRUE(fx_->particles().empty());  // nothing simulated headless

  fx_->Play();  // with children
  EXPECT_TRUE(spark_->IsPlaying());
  for (int f = 0; f < 30; ++f) FrameDriver::Step(0.1f);
  EXPECT_TRUE(spark_->IsPlaying());  // looping
  EXPECT_TRUE(fx_->IsPlaying(/*withChildren=*/true));
  fx_->Stop();
  EXPECT_FALSE(fx_->IsPlaying(true));

  node_->SetActive(false);
  fx_->Play();
  EXPECT_FALSE(fx_->IsPlaying(true));  // an inactive effect cannot play
}

TEST_F(ParticleSystemTest, SimulationEmitsBurstAndRateAndAgesParticles) {
  fx_->Play(false);
  fx_->Simulate(0.25f);
  ASSERT_EQ(fx_->particles().size(), 5u + 2u);  // burst at 0 plus 2.5 of rate 10 (the half is owed)
  for (const eng::Particle& p : fx_->particles()) EXPECT_NEAR(glm::length(p.velocity), 2.0f, 1e-4f);
  const eng::Particle& first = fx_->particles()[0];
  EXPECT_NEAR(first.age, 0.25f, 1e-6f);
  EXPECT_NEAR(first.size, 0.2f, 1e-5f);      // half-way from 0.4 to 0
  EXPECT_NEAR(first.color.y, 0.5f, 1e-5f);   // half-way from red to yellow
  EXPECT_NEAR(first.color.w, 0.25f, 0.01f);  // half-way from 0.5 to 0
  // The burst dies at 0.55 s; the two rate particles were born during the first step and live on.
  fx_->Simulate(0.3f);
  EXPECT_EQ(fx_->particles().size(), 2u + 3u);
  fx_->rate = 100.0f;
  fx_->Simulate(0.1f);
  EXPECT_EQ(fx_->particles().size(), 12u);  // 4 survivors + 10 new, capped at maxParticles
  fx_->Stop(false, /*clear=*/true);
  EXPECT_TRUE(fx_->particles().empty());
}

TEST_F(ParticleSystemTest, ReplaysAreIdentical) {
  fx_->Play(false);
  fx_->Simulate(0.2f);
  const std::vector<eng::Particle> first(fx_->particles().begin(), fx_->particles().end());
  fx_->Stop(false, true);
  fx_->Play(false);
  fx_->Simulate(0.2f);
  ASSERT_EQ(fx_->particles().size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(fx_->particles()[i].velocity, first[i].velocity);
}

}  // namespace
