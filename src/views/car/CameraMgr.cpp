/*
 * Init records the camera's home position and authored zoom, then Frame derives the zoom from the
 * screen size. Update runs Frame again when that size differs from the one last framed. Frame also
 * passes the new shape on to the canvas overlays, the goal line and the car's build overlay.
 * Following and returning are separate position tweens, linked by isFollorCar_, and leave the zoom
 * alone.
 */
#include "views/car/CameraMgr.hpp"

#include <algorithm>

#include "platform/camera/Camera.hpp"
#include "platform/log/Log.hpp"
#include "platform/tween/Tween.hpp"
#include "platform/ui/Canvas.hpp"
#include "views/car/BattleMgr.hpp"
#include "views/car/CarView.hpp"
#include "views/car/CarViewMgr.hpp"
#include "views/common/BuildUI.hpp"
#include "views/common/Proxies.hpp"

namespace cw {

Device CameraMgr::DeviceOf(float aspect) {
  // For example 3:4 is 0.75 and gives Ipad, 9:16 is 0.5625 and gives Phone, and 1125:2436 is about
  // 0.46 and gives PhoneX. Exactly 0.5 falls to PhoneX.
  if (static_cast<double>(aspect) > 0.7) return Device::Ipad;
  if (aspect > 0.5f) return Device::Phone;
  return Device::PhoneX;
}

float CameraMgr::FramingFor(int width, int height, float authoredSize) {
  if (width <= 0 || height <= 0) return 0.0f;
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  if (width <= height) return OrthoSizeFor(DeviceOf(aspect), authoredSize);
  const float scale = authoredSize > 0.0f ? authoredSize / kPhoneSize : 1.0f;
  // At the reference scale, 1920 x 1080 gives 13.9 / 1.78 = 7.8, raised to 10.4; 1280 x 1024 gives
  // 13.9 / 1.25 = 11.12, used as it is; an aspect of 1.05 gives 13.2, capped at 13.
  return std::min(kPhoneSize, std::max(kLandscapeSize, kLandscapeWidth / aspect)) * scale;
}

float CameraMgr::OverlayMagnificationFor(int width, int height) {
  if (width <= height || height <= 0) return 1.0f;
  // Pixels per scene unit: the short side over the framed height, upright and sideways.
  const float upright = static_cast<float>(width) / FramingFor(height, width);
  const float sideways = static_cast<float>(height) / FramingFor(width, height);
  // For 1920 x 1080 this is (1920 / 13) / (1080 / 10.4), about 1.42. The authored size would scale
  // both framings alike and cancel out, so the default serves for every site.
  return std::max(1.0f, upright / sideways);
}

void CameraMgr::Frame() {
  framedWidth_ = eng::Screen::width;
  framedHeight_ = eng::Screen::height;
  device_ = DeviceOf(eng::Screen::Aspect());
  if (mianCamera_) {
    const float size = FramingFor(framedWidth_, framedHeight_, authoredSize_);
    // An empty screen yields 0, and the camera then keeps its previous zoom.
    if (size > 0.0f) mianCamera_->orthographicSize = size;
  }
  eng::Canvas::SetOverlayMagnification(OverlayMagnificationFor(framedWidth_, framedHeight_));
  // Sideways the site is framed too small for the goal line to read on the lift: it goes to the
  // main screen's left column.
  BattleMgr::Instance().ShowGoalInSite(!eng::Canvas::Landscape());
  if (CarView* car = CarViewMgr::Instance().carView(); car && car->BuildUI) car->BuildUI->Place();
}

void CameraMgr::Init() {
  mianCamera_ = eng::Camera::Main();
  if (mianCamera_) {
    cameraTR = &mianCamera_->GetNode();
    LookAtCameraProxy::SetCamera(&mianCamera_->GetNode());
    origionPos_ = mianCamera_->GetNode().position();
    // Must be read before Frame overwrites orthographicSize, since later framings scale from the
    // authored value.
    authoredSize_ = mianCamera_->orthographicSize;
  } else {
    eng::log::Error("CameraMgr: no main camera in the scene");
  }
  Frame();
  if (!registered_) {
    Send::RegisterMsg(SendType::FollowCarCamera, BroadcastCallBack::Of<&CameraMgr::OnFollowCarCamera>(this));
    Send::RegisterMsg(SendType::MoveBackCamera, BroadcastCallBack::Of<&CameraMgr::OnMoveBackCamera>(this));
    registered_ = true;
  }
}

void CameraMgr::Update() {
  if (eng::Screen::width != framedWidth_ || eng::Screen::height != framedHeight_) Frame();
}

void CameraMgr::Clear() {
  if (!registered_ || !Send::Exists()) return;
  Send::UnregisterMsg(SendType::FollowCarCamera, BroadcastCallBack::Of<&CameraMgr::OnFollowCarCamera>(this));
  Send::UnregisterMsg(SendType::MoveBackCamera, BroadcastCallBack::Of<&CameraMgr::OnMoveBackCamera>(this));
  registered_ = false;
}

void CameraMgr::OnFollowCarCamera(Payload) {
  // Set before the checks, so the follow is on record even when there is no camera or car to move.
  isFollorCar_ = true;
  eng::Node* camera = cameraTR.Get();
  const eng::Node* car = CarViewMgr::Instance().MoveCarGO.Get();
  if (!camera || !car) return;
  const glm::vec3 c = car->position();
  const glm::vec3 spawn = BattleMgr::Instance().EnvToWorld(CarViewMgr::CarSpawnPos);
  // Keeps the camera's home offset from the spawn point on x and z, and its home height. With home
  // (0, 20, -10), spawn (2, 0, 3) and the car at (7, 4, 3), the target is (5, 20, -10).
  const glm::vec3 target(c.x + origionPos_.x - spawn.x, origionPos_.y, c.z + origionPos_.z - spawn.z);
  if (camera->position() != target) eng::Tweens::Position(*camera, target, kFollowSeconds).SetEase(eng::Ease::Linear);
}

void CameraMgr::OnMoveBackCamera(Payload) {
  // A return message without a preceding follow leaves the camera where it is.
  if (!isFollorCar_) return;
  isFollorCar_ = false;
  if (eng::Node* camera = cameraTR.Get()) eng::Tweens::Position(*camera, origionPos_, kReturnSeconds).SetEase(eng::Ease::Linear);
}

}  // namespace cw
