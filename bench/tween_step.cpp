// Stepping many running tweens, and a steady churn of short tweens that end and restart from
// their completion callbacks: the cost per frame and the allocations per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/host/FrameDriver.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/time/Time.hpp"
#include "platform/tween/Tween.hpp"
#include "support/AllocCounter.hpp"

namespace {

std::vector<eng::Node*> MakeNodes(int n) {
  eng::Scene::Reset();
  eng::Time::Reset();
  std::vector<eng::Node*> nodes;
  for (int i = 0; i < n; ++i) nodes.push_back(&eng::Scene::Current().CreateNode("N"));
  return nodes;
}

void BM_StepRunningTweens(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto nodes = MakeNodes(n);
  const glm::vec3 path[] = {{0, 0, 0}, {1, 5, 1}, {1, 1, 1}};
  for (int i = 0; i < n; ++i) {
    eng::Node& node = *nodes[static_cast<std::size_t>(i)];
    switch (i % 3) {
      case 0: eng::Tweens::Position(node, {10, 0, 0}, 1e6f); break;
      case 1: eng::Tweens::LocalScale(node, glm::vec3(2.0f), 1e6f).SetEase(eng::Ease::InSine); break;
      default: eng::Tweens::Path(node, path, 1e6f); break;
    }
  }
  eng::FrameDriver::Step(1.0f / 60);
  const auto allocs0 = benchsupport::AllocationCount();
  for (auto _ : state) eng::FrameDriver::Step(1.0f / 60);
  state.counters["allocs_per_frame"] =
      static_cast<double>(benchsupport::AllocationCount() - allocs0) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StepRunningTweens)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

// Every tween lasts 3 frames and starts its successor from its callback (like a flight that lands
// and the next one taking off): creation and completion in the steady state.
void Relaunch(eng::Node* node) {
  eng::Tweens::LocalPosition(*node, node->localPosition() + glm::vec3(1, 0, 0), 0.05f).OnComplete([node] { Relaunch(node); });
}

void BM_TweenChurn(benchmark::State& state) {
  auto nodes = MakeNodes(128);
  for (eng::Node* n : nodes) Relaunch(n);
  for (int f = 0; f < 10; ++f) eng::FrameDriver::Step(1.0f / 60);
  const auto allocs0 = benchsupport::AllocationCount();
  for (auto _ : state) eng::FrameDriver::Step(1.0f / 60);
  state.counters["allocs_per_frame"] =
      static_cast<double>(benchsupport::AllocationCount() - allocs0) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TweenChurn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
