/*
 * Turns script paths and reference-screen points into taps and drags. Interface paths are split at
 * slashes and walked from a window node down through the children, and the node found is handed to
 * player::PressControl. Screen taps and drags convert their points first and go straight to the
 * pointer router. A path that can't be resolved comes back as a refusal text, and nothing is
 * pressed.
 */
#include "ui/Finger.hpp"

#include <charconv>

#include "platform/camera/Camera.hpp"
#include "platform/input/Pointer.hpp"
#include "platform/scene/Node.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/UiSystem.hpp"
#include "player/PlayerOps.hpp"
#include "ui/UIRootTwoD.hpp"

namespace cw::finger {

namespace {
struct Segment {
  std::string_view name;
  int index = -1;  // -1: first child of that name, active or not
};

// "Btn[2]" gives name "Btn" and index 2. Text without a closing bracket, or without an opening
// one, is a plain name. "Btn[]", "Btn[x]" and "Btn[-1]" fail, because the brackets must hold a
// whole number from 0 up and nothing else.
bool ParseSegment(std::string_view text, Segment& out) {
  out = Segment{text, -1};
  if (text.empty() || text.back() != ']') return true;
  const auto open = text.rfind('[');
  if (open == std::string_view::npos) return true;
  int n = -1;
  const auto digits = text.substr(open + 1, text.size() - open - 2);
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || n < 0) return false;
  out = Segment{text.substr(0, open), n};
  return true;
}

eng::Node* Child(const eng::Node& parent, const Segment& s) {
  int seen = 0;
  for (std::size_t i = 0; i < parent.childCount(); ++i) {
    eng::Node* c = parent.GetChild(i);
    if (c->name() != s.name) continue;
    if (s.index < 0) return c;
    // Inactive children are skipped before counting, so an index refers to the active ones alone;
    // a plain name has already returned above, active or not.
    if (!c->activeSelf()) continue;
    if (seen++ == s.index) return c;
  }
  return nullptr;
}

// The canvases are searched in the order listed, so a window on the normal canvas wins over one of
// the same name on a later canvas. The scene path is the fallback.
eng::Node* FindWindowNode(std::string_view name) {
  if (const UIRootTwoD* root = UIRootTwoD::Instance())
    for (eng::Node* layer : {root->normalCanvas, root->modalCanvas, root->tipCanvas, root->systemCanvas})
      if (layer)
        if (eng::Node* n = Child(*layer, Segment{name, -1})) return n;
  return eng::Scene::Current().FindByPath(name);
}

void PressAndRelease(const glm::vec2& screen) {
  eng::PointerRouter::Dispatch({eng::PointerPhase::Press, screen});
  eng::PointerRouter::Dispatch({eng::PointerPhase::Release, screen});
}

}  // namespace

glm::vec2 ReferenceToScreen(const glm::vec2& reference) {
  const glm::vec2 size(static_cast<float>(eng::Screen::width), static_cast<float>(eng::Screen::height));
  // The y axis flips: on a 720 x 1280 surface, reference (540, 480) becomes x = 360 and y = 1280 -
  // 320 = 960.
  return {reference.x / kReferenceScreen.x * size.x, size.y - reference.y / kReferenceScreen.y * size.y};
}

eng::Node* FindUiPath(std::string_view path, std::string* error) {
  eng::Node* node = nullptr;
  std::string_view rest = path;
  bool first = true;
  // The `first` test lets an empty path enter once, so it is reported as a bad segment and does
  // not return null without an error.
  while (!rest.empty() || first) {
    const auto slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    Segment s;
    if (part.empty() || !ParseSegment(part, s)) {
      if (error) *error = "bad segment \"" + std::string(part) + "\" in " + std::string(path);
      return nullptr;
    }
    // An index on the window segment is not supported and ends as "no ... in ...".
    node = first ? (s.index < 0 ? FindWindowNode(s.name) : nullptr) : Child(*node, s);
    if (!node) {
      if (error) *error = "no \"" + std::string(part) + "\" in " + std::string(path);
      return nullptr;
    }
    first = false;
  }
  return node;
}

TapOutcome TapUi(std::string_view path) {
  std::string error;
  eng::Node* node = FindUiPath(path, &error);
  if (!node) return {false, error};
  const player::Result r = player::PressControl(*node);
  return {r.outcome == player::Outcome::Done, r.why.str()};
}

TapOutcome TapScreen(const glm::vec2& reference) {
  eng::UiSystem::Update(false);
  PressAndRelease(ReferenceToScreen(reference));
  return {true, {}};
}

TapOutcome TapNode(std::string_view path) {
  const player::Result r = player::TapSceneObject(path);
  return {r.outcome == player::Outcome::Done, r.why.str()};
}

Drag::Drag(const glm::vec2& from, const glm::vec2& to, float seconds) : from_(from), to_(to), seconds_(seconds) {}

// The first call only presses and ignores its `dt`. With 0.5 seconds and steps of 0.2, the next
// calls reach 0.4, 0.8 and then 1.0 of the way, where the last one moves and releases. An object
// performs one gesture, since `pressed_` is not reset.
bool Drag::Step(float dt) {
  if (!pressed_) {
    eng::UiSystem::Update(false);
    eng::PointerRouter::Dispatch({eng::PointerPhase::Press, ReferenceToScreen(from_)});
    pressed_ = true;
    return false;
  }
  elapsed_ += dt;
  // A duration of 0 jumps to the end on the second call and avoids dividing by zero.
  const float t = seconds_ > 0.0f ? std::min(elapsed_ / seconds_, 1.0f) : 1.0f;
  const glm::vec2 at = ReferenceToScreen(from_ + (to_ - from_) * t);
  eng::PointerRouter::Dispatch({eng::PointerPhase::Move, at});
  if (t < 1.0f) return false;
  eng::PointerRouter::Dispatch({eng::PointerPhase::Release, at});
  return true;
}

}  // namespace cw::finger
