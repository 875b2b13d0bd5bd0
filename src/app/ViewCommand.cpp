/*
 * Shows one node template by itself in a window. RunViewCommand loads the template, opens the
 * window and then places the template in the current scene, in that order: a wrong name ends the
 * command before a window appears, and framing needs the window's aspect ratio. Interface
 * templates get a canvas if they bring none; other templates without a camera get one from
 * FrameScene, and a light if the scene has none.
 */
#include "app/ViewCommand.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/camera/Camera.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefab/Prefab.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/window/WindowHost.hpp"
#include "ui/WindowList.hpp"
#include "views/common/Proxies.hpp"

namespace {

bool IsInterface(const eng::Node& root) {
  return root.GetComponent<eng::RectTransform>() || root.GetComponent<eng::Canvas>();
}

// Aims a new orthographic camera at the template's meshes from the site's viewing angle.
void FrameScene(eng::Scene& scene, eng::Node& shown) {
  // Starts inside out, so the first point sets both ends; if no mesh adds a point, lo stays above
  // hi and the fallback below applies.
  glm::vec3 lo(1e9f), hi(-1e9f);
  std::vector<eng::MeshRenderer*> meshes;
  shown.GetComponentsInChildren(meshes, false);
  for (eng::MeshRenderer* m : meshes) {
    const glm::mat4& w = m->GetNode().LocalToWorld();
    const auto extend = [&](const glm::mat4& t) {
      for (int i = 0; i < 8; ++i) {
        // The bits of i pick the corners of a unit cube about the origin: i = 5 sets bits 0 and 2
        // and gives (0.5, -0.5, 0.5). All eight are needed because a rotation can make any of them
        // the outermost.
        const glm::vec3 c((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        const glm::vec3 p(t * glm::vec4(c, 1.0f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
    };
    if (m->shape) extend(w);
    for (const auto& part : m->parts) extend(w * part.local);
  }
  if (meshes.empty() || lo.x > hi.x) lo = glm::vec3(-1.0f), hi = glm::vec3(1.0f);
  const glm::vec3 centre = (lo + hi) * 0.5f;
  // Half the box diagonal. A unit cube gives 0.87, so the camera stands about 8.5 away and sees as
  // far as 28.7, well past the cube.
  const float radius = std::max(0.5f, glm::length(hi - lo) * 0.5f);
  eng::Node& camNode = scene.CreateNode("View Camera");
  camNode.SetEulerAngles({40.0f, 45.0f, 0.0f});
  camNode.SetPosition(centre - camNode.forward() * (radius * 4.0f + 5.0f));
  auto& cam = camNode.AddComponent<eng::Camera>();
  // Half height that keeps the bounding sphere inside the narrower (portrait) width too.
  cam.orthographicSize = radius * 1.1f / std::min(1.0f, std::max(eng::Screen::Aspect(), 0.1f));
  cam.farClip = radius * 10.0f + 20.0f;
  cam.SetMain();
  if (eng::DirectionalLight::All().empty()) {
    eng::Node& sun = scene.CreateNode("View Sun");
    sun.SetEulerAngles({55.0f, 30.0f, 0.0f});
    sun.AddComponent<eng::DirectionalLight>();
  }
}

}  // namespace

std::unique_ptr<eng::Node> LoadViewTemplate(const std::string& prefab) {
  eng::RegisterBuiltinComponents();
  cw::RegisterGameWindows();  // window templates name their window class
  cw::RegisterSceneProxies();  // scene templates carry the game's small behaviours
  eng::PrefabReport report;
  auto templ = eng::PrefabLoader::FromAsset(prefab, report);
  if (!templ) std::fprintf(stderr, "view: no template named \"%s\" under the asset folder\n", prefab.c_str());
  return templ;
}

// Takes over the template. A bare interface node moves under the new canvas; otherwise the scene
// keeps what Instantiate returns and templ itself goes when the function ends.
void ShowViewTemplate(std::unique_ptr<eng::Node> templ) {
  eng::Scene& scene = eng::Scene::Current();
  if (IsInterface(*templ) && !templ->GetComponent<eng::Canvas>()) {
    eng::Node& canvas = scene.CreateNode("View Canvas");
    canvas.AddComponent<eng::Canvas>();
    canvas.AddChild(std::move(templ));
  } else {
    eng::Node& shown = scene.Instantiate(*templ, nullptr);
    std::vector<eng::Camera*> cams;
    shown.GetComponentsInChildren(cams, false);
    if (!IsInterface(shown) && cams.empty()) FrameScene(scene, shown);
  }
}

int RunViewCommand(const std::string& prefab, const ViewOptions& options) {
  auto templ = LoadViewTemplate(prefab);
  if (!templ) return 1;
  eng::WindowHost host;
  eng::WindowConfig config;
  config.title = "Carworks - " + prefab;
  if (!host.Open(config)) {
    std::fprintf(stderr, "view: %s\n", host.error().c_str());
    return 2;
  }
  ShowViewTemplate(std::move(templ));
  eng::RunLimits limits;
  limits.frames = options.frames;
  limits.seconds = options.seconds;
  if (options.screenshot) {
    limits.screenshot = *options.screenshot;
    if (!limits.frames && !limits.seconds) limits.frames = 3;
  }
  return host.Run(limits);
}
