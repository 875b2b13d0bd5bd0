#include "views/car/CameraMgr.hpp"

#include "platform/camera/Camera.hpp"
#include "platform/log/Log.hpp"
#include "platform/tween/Tween.hpp"
#include "views/car/BattleMgr.hpp"
#include "views/car/CarViewMgr.hpp"
#include "views/common/Proxies.hpp"

namespace cw {

Device CameraMgr::DeviceOf(float aspect) {
  if (static_cast<double>(aspect) > 0.7) return Device::Ipad;
  if (aspect > 0.5f) return Device::Phone;
  return Device::PhoneX;
}

void CameraMgr::Init() {
  const float aspect = eng::Screen::Aspect();
  device_ = DeviceOf(aspect);
  mianCamera_ = eng::Camera::Main();
  if (mianCamera_) {
    cameraTR = &mianCamera_->GetNode();
    LookAtCameraProxy::SetCamera(&mianCamera_->GetNode());
    origionPos_ = mianCamera_->GetNode().position();
    authoredSize_ = mianCamera_->orthographicSize;
    mianCamera_->orthographicSize = OrthoSizeFor(device_, authoredSize_);
  } else {
    eng::log::Error("CameraMgr: no main camera in the scene");
  }
  if (!registered_) {
    Send::RegisterMsg(SendType::FollowCarCamera, BroadcastCallBack::Of<&CameraMgr::OnFollowCarCamera>(this));
    Send::RegisterMsg(SendType::MoveBackCamera, BroadcastCallBack::Of<&CameraMgr::OnMoveBackCamera>(this));
    registered_ = true;
  }
}

void CameraMgr::Update() {
  if (!mianCamera_) return;
  const Device now = DeviceOf(eng::Screen::Aspect());
  if (now == device_) return;
  device_ = now;
  mianCamera_->orthographicSize = OrthoSizeFor(device_, authoredSize_);
}

void CameraMgr::Clear() {
  if (!registered_ || !Send::Exists()) return;
  Send::UnregisterMsg(SendType::FollowCarCamera, BroadcastCallBack::Of<&CameraMgr::OnFollowCarCamera>(this));
  Send::UnregisterMsg(SendType::MoveBackCamera, BroadcastCallBack::Of<&CameraMgr::OnMoveBackCamera>(this));
  registered_ = false;
}

void CameraMgr::OnFollowCarCamera(Payload) {
  isFollorCar_ = true;
  eng::Node* camera = cameraTR.Get();
  const eng::Node* car = CarViewMgr::Instance().MoveCarGO.Get();
  if (!camera || !car) return;
  const glm::vec3 c = car->position();
  const glm::vec3 spawn = BattleMgr::Instance().EnvToWorld(CarViewMgr::CarSpawnPos);
  const glm::vec3 target(c.x + origionPos_.x - spawn.x, origionPos_.y, c.z + origionPos_.z - spawn.z);
  if (camera->position() != target) eng::Tweens::Position(*camera, target, kFollowSeconds).SetEase(eng::Ease::Linear);
}

void CameraMgr::OnMoveBackCamera(Payload) {
  if (!isFollorCar_) return;
  isFollorCar_ = false;
  if (eng::Node* camera = cameraTR.Get()) eng::Tweens::Position(*camera, origionPos_, kReturnSeconds).SetEase(eng::Ease::Linear);
}

}  // namespace cw
