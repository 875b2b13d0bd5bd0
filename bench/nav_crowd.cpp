// 50 workers crossing a factory-site-sized mesh (70 x 70 units with eight facility blocks): the
// cost of one crowd frame and its allocations once every agent is walking.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "platform/host/FrameDriver.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/NavAgent.hpp"
#include "platform/nav/Navigation.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/time/Time.hpp"
#include "support/AllocCounter.hpp"

namespace {

struct Site {
  std::vector<eng::NavAgent*> agents;
  std::vector<glm::vec3> homes, goals;
};

Site BuildSite(int agentCount) {
  eng::log::SetStderrEnabled(false);
  eng::Scene::Reset();
  eng::Time::Reset();
  auto& scene = eng::Scene::Current();
  auto& ground = scene.CreateNode("Ground");
  auto& area = ground.AddComponent<eng::NavArea>();
  area.area = "Ground";
  area.size = {70, 0, 70};
  for (int i = 0; i < 8; ++i) {
    auto& block = scene.CreateNode("Facility");
    block.SetPosition({-24.0f + static_cast<float>(i % 4) * 16.0f, 1, i < 4 ? -10.0f : 10.0f});
    block.AddComponent<eng::NavObstacle>().size = {6, 2, 6};
  }
  eng::Navigation::Build();
  Site site;
  for (int i = 0; i < agentCount; ++i) {
    auto& n = scene.CreateNode("Worker");
    const float x = -30.0f + static_cast<float>(i % 25) * 2.5f;
    const glm::vec3 home(x, 0, i < 25 ? -30.0f : 30.0f);
    n.SetPosition(home);
    auto& a = n.AddComponent<eng::NavAgent>();
    a.SetSpeed(5.0f);
    a.SetAvoidancePriority(i);
    const glm::vec3 goal(-x, 0, -home.z);
    a.SetDestination(goal);
    site.agents.push_back(&a);
    site.homes.push_back(home);
    site.goals.push_back(goal);
  }
  return site;
}

// Walkers that arrive turn round, so the crowd never settles.
int Turnaround(Site& s) {
  int arrived = 0;
  for (std::size_t i = 0; i < s.agents.size(); ++i) {
    const glm::vec3 d = s.agents[i]->GetNode().position() - s.goals[i];
    if (glm::dot(d, d) < 0.2f) {
      std::swap(s.homes[i], s.goals[i]);
      s.agents[i]->SetDestination(s.goals[i]);
      ++arrived;
    }
  }
  return arrived;
}

void BM_CrowdFrame50Agents(benchmark::State& state) {
  Site site = BuildSite(50);
  for (int f = 0; f < 120; ++f) {
    eng::FrameDriver::Step(1.0f / 60);
    Turnaround(site);
  }
  const auto allocs0 = benchsupport::AllocationCount();
  for (auto _ : state) {
    eng::FrameDriver::Step(1.0f / 60);
    Turnaround(site);
  }
  const auto allocs = benchsupport::AllocationCount() - allocs0;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
  // Avoidance quality, untimed: over ten more seconds, how many walks end, how often two walkers
  // overlap by more than a tenth of a radius each, and the closest any two centres came (in
  // radii; 2 is touching).
  int overlaps = 0, arrivals = 0;
  float closest = 1e9f;
  for (int f = 0; f < 600; ++f) {
    eng::FrameDriver::Step(1.0f / 60);
    arrivals += Turnaround(site);
    for (std::size_t i = 0; i < site.agents.size(); ++i)
      for (std::size_t j = i + 1; j < site.agents.size(); ++j) {
        glm::vec3 d = site.agents[i]->GetNode().position() - site.agents[j]->GetNode().position();
        d.y = 0;
        const float r = site.agents[i]->radius;
        const float dist = glm::length(d) / r;
        closest = std::min(closest, dist);
        if (dist < 1.8f) ++overlaps;
      }
  }
  state.counters["arrivals"] = static_cast<double>(arrivals);
  state.counters["overlaps_per_s"] = static_cast<double>(overlaps) / 10.0;
  state.counters["closest_radii"] = static_cast<double>(closest);
}
BENCHMARK(BM_CrowdFrame50Agents)->Unit(benchmark::kMicrosecond);

void BM_BuildSiteMesh(benchmark::State& state) {
  BuildSite(0);
  for (auto _ : state) benchmark::DoNotOptimize(eng::Navigation::Build());
}
BENCHMARK(BM_BuildSiteMesh)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
