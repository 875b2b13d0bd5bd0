#pragma once
// Keeps a flat scene element (a label, an overlay) turned the way the camera is turned, so it
// always faces the player.
#include "platform/scene/Component.hpp"

namespace cw {

/// Acts in LateUpdate, after every behaviour's Update and after the tweens, so a camera moved in
/// the same frame is matched in that frame. Without a camera (CameraMgr not set up) it does nothing.
class LookAtCameraProxy : public eng::ComponentOf<LookAtCameraProxy, eng::Behaviour> {
 public:
  std::string_view TypeName() const override { return "LookAtCameraProxy"; }
  void LateUpdate() override;
};

}  // namespace cw
