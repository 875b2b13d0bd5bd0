#pragma once
// A player's finger for scripts and tests: finds interface controls by path and scene objects by
// node path, and taps or drags them through the pointer router exactly as a touch would. A tap
// on a control that is hidden, covered by another element or disabled is refused and reported,
// so a script can never press what a player could not.
//
// Interface paths start at a window node ("Win_MainWindow/Root/Button/BtnFac"). A segment
// "name[n]" picks the n-th active child of that name in sibling (display) order, counting from 0;
// a plain "name" picks the first child of that name, active or not.
#include <glm/glm.hpp>

#include <string>
#include <string_view>

namespace eng {
class Node;
}

namespace cw::finger {

/// The reference screen scripts are written for, in pixels (portrait phone, top-left origin).
inline constexpr glm::vec2 kReferenceScreen{1080.0f, 1920.0f};

/// A reference-screen point (pixels from the top left) as a screen point of the current surface
/// (pixels from the bottom left), scaled proportionally.
glm::vec2 ReferenceToScreen(const glm::vec2& reference);

/// The interface node at `path`, or null with `error` saying which segment was missing.
eng::Node* FindUiPath(std::string_view path, std::string* error);

struct TapOutcome {
  bool tapped = false;
  /// Why nothing was pressed ("hidden", "covered by Win_FacilityWindow/...", "disabled", "no
  /// ... "), empty when tapped.
  std::string refusal;
};

/// Taps the centre of the interface control at `path`: player::PressControl on the node found.
TapOutcome TapUi(std::string_view path);
/// Taps a reference-screen point; whatever lies there receives it.
TapOutcome TapScreen(const glm::vec2& reference);
/// Taps the scene node at `path` (a scene path from a root) at its collider's centre through the
/// main camera (the player's TapSceneObject); refused when the node is inactive, has no collider,
/// is behind the camera, or the interface or another object covers it.
TapOutcome TapNode(std::string_view path);

/// A press at `from` that moves to `to` over `seconds` and releases there (reference pixels).
class Drag {
 public:
  Drag(const glm::vec2& from, const glm::vec2& to, float seconds);
  /// Advances by `dt` seconds; presses on the first call, releases once the time has run out.
  /// Returns true when the gesture has ended.
  bool Step(float dt);

 private:
  glm::vec2 from_, to_;
  float seconds_;
  float elapsed_ = 0.0f;
  bool pressed_ = false;
};

}  // namespace cw::finger
