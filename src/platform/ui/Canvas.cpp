/*
 * Keeps the list of live canvases, works out the scale of screen canvases, and reads canvas and
 * transparency-group settings from prefab fields. Both constructors enter the canvas in the list
 * and attach the interface system; the destructor takes it out, so no dead pointer stays behind.
 * One magnification value serves all overlay canvases.
 */
#include "platform/ui/Canvas.hpp"

#include <algorithm>

#include "platform/camera/Camera.hpp"
#include "platform/prefab/Prefab.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/UiSystem.hpp"

namespace eng {
namespace {
// Built on first call, so a canvas constructed during static initialisation still finds it. The
// pointers are not owned.
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> all;
  return all;
}
float overlayMagnification = 1.0f;
constexpr float kMaxOverlayMagnification = 4.0f;
}  // namespace

void Canvas::SetOverlayMagnification(float magnification) {
  // NaN fails the comparison and so gives 1; 0.5 also gives 1, and 6 gives 4.
  overlayMagnification = magnification >= 1.0f ? std::min(magnification, kMaxOverlayMagnification) : 1.0f;
}
float Canvas::OverlayMagnification() { return overlayMagnification; }

Canvas::Canvas() {
  Registry().push_back(this);
  UiSystem::Attach();
}
Canvas::Canvas(const Canvas& other)
    : UiComponentOf<Canvas>(other),
      worldSpace(other.worldSpace),
      layer(other.layer),
      sortingOrder(other.sortingOrder),
      faceCamera(other.faceCamera),
      worldScale(other.worldScale),
      overlay(other.overlay) {
  Registry().push_back(this);
  UiSystem::Attach();
}
Canvas::~Canvas() {
  auto& r = Registry();
  // std::remove keeps the remaining canvases in creation order, which All() promises.
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<Canvas*>& Canvas::All() { return Registry(); }

bool Canvas::Landscape() { return Screen::width > Screen::height; }

float Canvas::ScreenScale() {
  const glm::vec2 reference = Landscape() ? kLandscapeReference : kReferenceResolution;
  const float sx = static_cast<float>(Screen::width) / reference.x;
  const float sy = static_cast<float>(Screen::height) / reference.y;
  // The smaller ratio fits both axes: 2400 x 1080 gives 1.25 and 1, so 1. The floor keeps
  // divisions by the scale finite for a zero-sized window.
  return std::max(1e-4f, std::min(sx, sy));
}

void Canvas::Load(PrefabFields& fields) {
  const std::string mode = fields.GetString("renderMode", worldSpace ? "world" : "screen");
  if (mode == "world")
    worldSpace = true;
  else if (mode == "screen")
    worldSpace = false;
  else
    fields.Report("renderMode must be \"screen\" or \"world\"");
  // A missing layer means normal, whatever the member held; the other fields default to their
  // current value.
  const std::string l = fields.GetString("layer", "normal");
  if (l == "normal")
    layer = UiLayer::Normal;
  else if (l == "modal")
    layer = UiLayer::Modal;
  else if (l == "tips")
    layer = UiLayer::Tips;
  else if (l == "system")
    layer = UiLayer::System;
  else
    fields.Report("layer must be normal, modal, tips or system");
  sortingOrder = fields.GetInt("sortingOrder", sortingOrder);
  faceCamera = fields.GetBool("faceCamera", faceCamera);
  worldScale = fields.GetFloat("worldScale", worldScale);
  overlay = fields.GetBool("overlay", overlay);
  if (worldScale <= 0.0f) {
    fields.Report("worldScale must be above 0");
    worldScale = 0.01f;
  }
}

void CanvasGroup::Load(PrefabFields& fields) {
  // Set through SetAlpha so that an authored value outside 0..1 is clamped.
  SetAlpha(fields.GetFloat("alpha", alpha_));
  interactable = fields.GetBool("interactable", interactable);
  blocksRaycasts = fields.GetBool("blocksRaycasts", blocksRaycasts);
}

void CanvasGroup::SetAlpha(float a) { alpha_ = std::clamp(a, 0.0f, 1.0f); }

}  // namespace eng
