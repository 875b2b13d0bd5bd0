#pragma once
// The main camera: its zoom for the screen's shape, and, while a finished car flies to parking,
// following it and coming back home.
#include <glm/glm.hpp>

#include "core/Send.hpp"
#include "core/Singleton.hpp"
#include "platform/scene/Node.hpp"

namespace eng {
class Camera;
}

namespace cw {

/// Screen classes by width / height of the portrait screen.
enum class Device : std::int32_t { Phone = 0, PhoneX = 1, Ipad = 2 };

class CameraMgr : public Singleton<CameraMgr> {
 public:
  /// Orthographic half heights in scene units for a site built at the reference scale: Phone and
  /// Ipad, and the taller PhoneX. A site template whose camera is authored at another size was
  /// built at another scale: the authored size is its Phone size and the classes keep these
  /// ratios (PhoneX = authored x 15.5 / 13), so a 9:16 phone frames the site as designed.
  static constexpr float kPhoneSize = 13.0f;
  static constexpr float kPhoneXSize = 15.5f;
  /// Seconds of the linear moves to the flying car and back home.
  static constexpr float kFollowSeconds = 0.75f;
  static constexpr float kReturnSeconds = 1.25f;

  /// The screen class of an aspect a = width / height. Above 0.7 (compared in double precision)
  /// Ipad, above 0.5 Phone, else PhoneX. The classes describe portrait phones and tablets (9:16,
  /// 1125:2436, 3:4). A square or landscape window (a >= 1, a desktop window) matches none of them:
  /// it takes the nearest, Ipad (3:4), whose height already shows the whole site, and being wider
  /// it shows more ground at the sides, never less site.
  static Device DeviceOf(float aspect);
  /// The orthographic half height of a class, for a site whose camera is authored at
  /// `authoredSize` (the reference kPhoneSize by default).
  static float OrthoSizeFor(Device device, float authoredSize = kPhoneSize) {
    const float scale = authoredSize > 0.0f ? authoredSize / kPhoneSize : 1.0f;
    return (device == Device::PhoneX ? kPhoneXSize : kPhoneSize) * scale;
  }

  /// Landscape (a screen wider than tall) frames the site by its height alone: from the yard's
  /// front edge (the workers' homes) to the parked cars, with no ground above or below, at
  /// kLandscapeSize (reference scale). A screen nearer square than 4:3 zooms out by
  /// kLandscapeWidth / aspect, up to kPhoneSize, so the yard stays between the main screen's side
  /// columns.
  static constexpr float kLandscapeSize = 10.4f;
  static constexpr float kLandscapeWidth = 13.9f;
  /// The orthographic half height for a `width` x `height` screen: the class's zoom upright, the
  /// landscape framing sideways; 0 for an empty screen.
  static float FramingFor(int width, int height, float authoredSize = kPhoneSize);
  /// How much larger than authored the site's overlays (build overlays, name plates, the
  /// extra worker's bubble) are drawn on a `width` x `height` screen so they look as large as on
  /// the same device held upright: the upright framing's pixels per scene unit over this one's.
  /// 1 upright and for an empty screen.
  static float OverlayMagnificationFor(int width, int height);

  /// Start-up, after the ad reward manager: the screen class, the main camera and its home
  /// position, the zoom, the two handlers. Without a main camera it logs an error and only
  /// registers the handlers (follow and return then do nothing).
  void Init();
  /// Every frame: a screen whose size changed (a phone turned, a window or page resized) is
  /// framed again, the overlays' magnification set for it and the goal line placed (in the site
  /// upright, beside it sideways); the camera's position, and a follow under way, are kept.
  /// Allocates nothing; a screen that keeps its size changes nothing.
  void Update();
  void Clear();

  /// The main camera's node (null until Init finds one).
  eng::Weak<eng::Node> cameraTR;
  Device device() const { return device_; }
  const glm::vec3& origionPos() const { return origionPos_; }
  bool isFollorCar() const { return isFollorCar_; }

 private:
  friend class Singleton<CameraMgr>;
  CameraMgr() = default;
  void Frame();
  void OnFollowCarCamera(Payload);
  void OnMoveBackCamera(Payload);

  eng::Camera* mianCamera_ = nullptr;
  glm::vec3 origionPos_{0.0f};
  /// The zoom the site's camera was authored at (its Phone size), before Init framed it.
  float authoredSize_ = kPhoneSize;
  int framedWidth_ = 0, framedHeight_ = 0;
  bool isFollorCar_ = false;
  Device device_ = Device::Phone;
  bool registered_ = false;
};

}  // namespace cw
