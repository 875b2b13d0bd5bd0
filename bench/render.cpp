// Renderer cost per frame for a busy site: 300 meshes, 40 particles, 60 interface elements.
// BM_RenderPrepare is the CPU half alone (gathering instances and interface geometry), the figure
// the 2 ms budget applies to. BM_RenderWindowFrame draws into a real window (skipped without a
// display) and reports frames per second, which under Xvfb includes software rasterisation.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/camera/Camera.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"
#include "platform/window/WindowHost.hpp"
#include "support/AllocCounter.hpp"

namespace {

void BuildSite() {
  eng::Scene::Reset();
  eng::Scene& s = eng::Scene::Current();
  eng::Node& cam = s.CreateNode("Main Camera");
  cam.SetEulerAngles({40, 45, 0});
  cam.SetPosition(-cam.forward() * 40.0f);
  cam.AddComponent<eng::Camera>().orthographicSize = 14;
  s.CreateNode("Sun").AddComponent<eng::DirectionalLight>();
  for (int i = 0; i < 300; ++i) {
    eng::Node& n = s.CreateNode("Mesh");
    n.SetPosition({static_cast<float>(i % 20) - 10.0f, 0.0f, static_cast<float>(i / 20) - 7.0f});
    auto& mr = n.AddComponent<eng::MeshRenderer>();
    mr.shape = static_cast<eng::MeshShape>(i % 6);
    mr.color = {0.3f + 0.002f * static_cast<float>(i), 0.5f, 0.7f, 1.0f};
  }
  static glm::vec3 pos[40];
  static float size[40];
  static glm::vec4 col[40];
  for (int i = 0; i < 40; ++i) pos[i] = {static_cast<float>(i) * 0.3f, 1.0f, 0.0f}, size[i] = 0.4f, col[i] = {1, 0.8f, 0.3f, 0.8f};
  static int source = 0;
  if (!source) eng::Renderer::Get().AddParticleSource([](eng::ParticleBatch& b) { b.Add(pos, size, col, 40); });
  eng::Node& canvas = s.CreateNode("Canvas");
  canvas.AddComponent<eng::Canvas>();
  for (int i = 0; i < 20; ++i) {  // 20 rows of button + icon + caption = 60 elements
    eng::Node& row = canvas.AddChild("Row");
    auto& rt = row.AddComponent<eng::RectTransform>();
    rt.sizeDelta = {400, 80};
    row.SetLocalPosition({0, static_cast<float>(i) * 90.0f - 900.0f, 0});
    row.AddComponent<eng::Image>().color = {0.08f, 0.78f, 0.1f, 1};
    row.AddComponent<eng::Button>();
    eng::Node& icon = row.AddChild("Icon");
    icon.AddComponent<eng::RectTransform>().sizeDelta = {70, 70};
    icon.AddComponent<eng::Image>();
    eng::Node& text = row.AddChild("Text");
    text.AddComponent<eng::RectTransform>().sizeDelta = {300, 70};
    text.AddComponent<eng::Text>().SetText("Upgrade Lv" + std::to_string(i));
  }
}

void BM_RenderPrepare(benchmark::State& state) {
  BuildSite();
  eng::Renderer& r = eng::Renderer::Get();
  r.Prepare();  // grow the buffers once
  const auto before = benchsupport::AllocationCount();
  for (auto _ : state) r.Prepare();
  state.counters["allocs/frame"] =
      static_cast<double>(benchsupport::AllocationCount() - before) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
  state.counters["instances"] = static_cast<double>(r.stats().meshInstances);
  state.counters["ui_elements"] = static_cast<double>(eng::UiSystem::elementCount());
}
BENCHMARK(BM_RenderPrepare)->Unit(benchmark::kMicrosecond);

void BM_RenderWindowFrame(benchmark::State& state) {
  static std::unique_ptr<eng::WindowHost> host;
  if (!host) {
    host = std::make_unique<eng::WindowHost>();
    eng::WindowConfig c;
    c.width = 540;
    c.height = 960;
    if (!host->Open(c)) {
      state.SkipWithError("no display (run under xvfb-run)");
      return;
    }
  }
  BuildSite();
  // Warm-up: the scene's frame services join (and size their pools) and effects reserve their
  // particles during the first frames; that is start-up, not steady state.
  for (int i = 0; i < 2; ++i) host->Frame(1.0f / 60.0f);
  const auto before = benchsupport::AllocationCount();
  for (auto _ : state) host->Frame(1.0f / 60.0f);
  const auto after = benchsupport::AllocationCount();  // before the counters below allocate
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocs/frame"] =
      static_cast<double>(after - before) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
  state.counters["draw_calls"] = static_cast<double>(eng::Renderer::Get().stats().drawCalls);
}
BENCHMARK(BM_RenderWindowFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
BENCHMARK_MAIN();
