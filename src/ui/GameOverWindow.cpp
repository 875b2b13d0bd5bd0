#include "ui/GameOverWindow.hpp"

#include "core/Send.hpp"
#include "views/common/Proxies.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/log/Log.hpp"
#include "platform/time/Time.hpp"
#include "platform/ui/Button.hpp"
#include "ui/WindowMgr.hpp"

namespace cw {


void GameOverWindow::InitCtrl() {
  // The backdrop faces the camera through a scene behaviour of the template.
  RegisterSceneProxies();
  eng::Node& root = GetNode();
  if (eng::Node* btn = root.Find(kButtonPath)) btnClose_ = btn->GetComponent<eng::Button>();
  if (!btnClose_) eng::log::Error(std::string("GameOverWindow: no button at ") + kButtonPath);
  modelRoot_ = root.Find(kModelRootPath);
  modelTR_ = root.Find(kModelPath);
  carList_.clear();
  if (eng::Node* model = modelTR_.Get()) {
    for (std::size_t i = 0; i < model->childCount(); ++i) carList_.emplace_back(model->GetChild(i));
  } else {
    eng::log::Error(std::string("GameOverWindow: no model node at ") + kModelPath);
  }
}

void GameOverWindow::InitMsg() {
  if (btnClose_ && listener_ < 0) listener_ = btnClose_->AddListener([this] { OnClickNext(); });
  Send::RegisterMsg(SendType::TryMoveCarToPark, BroadcastCallBack::Of<&GameOverWindow::OnTryMoveCarToPark>(this));
}

void GameOverWindow::ClearMsg() {
  if (btnClose_ && listener_ >= 0) btnClose_->RemoveListener(listener_);
  listener_ = -1;
  if (Send::Exists()) Send::UnregisterMsg(SendType::TryMoveCarToPark, BroadcastCallBack::Of<&GameOverWindow::OnTryMoveCarToPark>(this));
}

void GameOverWindow::OnTryMoveCarToPark(Payload) {
  // The car left, by this button or by a scripted press of it: the showcase has nothing to show.
  sent_ = true;
  if (hasOpen) CloseWindow();
}

void GameOverWindow::OnPreOpen() { sent_ = false; }

void GameOverWindow::OnOpen() { PlaceDisplay(); }

void GameOverWindow::SetData(int carLevel) {
  carLevel_ = carLevel;
  for (std::size_t i = 0; i < carList_.size(); ++i)
    if (eng::Node* car = carList_[i].Get()) {
      const bool wanted = carLevel == static_cast<int>(i) + 1;
      if (car->activeSelf() != wanted) car->SetActive(wanted);
    }
  if (eng::Node* model = modelTR_.Get()) model->SetLocalEulerAngles(glm::vec3(0.0f));
}

void GameOverWindow::Update() {
  // A screen turned while the car is on show: the camera's zoom moved, the display follows it.
  if (const eng::Camera* camera = eng::Camera::Main(); camera && camera->orthographicSize != placedForSize_) PlaceDisplay();
  eng::Node* model = modelTR_.Get();
  if (!model) return;
  const glm::quat turn = glm::angleAxis(glm::radians(kTurnDegreesPerSecond * eng::Time::deltaTime), glm::vec3(0.0f, 1.0f, 0.0f));
  model->SetLocalRotation(turn * model->localRotation());
}

void GameOverWindow::OnClickNext() {
  // The car manager raises the car level on every request, finished car or not: one per showing.
  if (sent_ || !hasOpen) return;
  sent_ = true;
  Send::SendMsg(SendType::TryMoveCarToPark, {MsgArg::Int(carLevel_)});
  CloseWindow();
}

void GameOverWindow::PlaceDisplay() {
  // The display is a scene model, not interface art: it stands in front of the main camera,
  // upright, nearer than anything on the site, in the gap between the title and the button. It is
  // sized for the reference zoom and grows with the camera's, so it fills the same share of any
  // screen whatever scale the site is built at.
  eng::Node* display = modelRoot_.Get();
  const eng::Camera* camera = eng::Camera::Main();
  if (!display || !camera) return;
  placedForSize_ = camera->orthographicSize;
  const float scale = camera->orthographicSize / kReferenceOrthoSize;
  const eng::Node& eye = camera->GetNode();
  const glm::vec3 up = eye.rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
  display->SetPosition(eye.position() + eye.forward() * (kDisplayDistance * scale) + up * (kDisplayRise * scale));
  display->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  display->SetLocalScale(glm::vec3(scale));
}

void GameOverWindow::Show(int carLevel) {
  WindowMgr& windows = WindowMgr::Instance();
  windows.OpenWindow<GameOverWindow>();
  if (auto* showcase = dynamic_cast<GameOverWindow*>(windows.GetWindow(ClassName<GameOverWindow>()))) showcase->SetData(carLevel);
}

GameOverWindow* GameOverWindow::OpenInstance() {
  WindowMgr& windows = WindowMgr::Instance();
  if (!windows.IsOpen(ClassName<GameOverWindow>())) return nullptr;
  return dynamic_cast<GameOverWindow*>(windows.GetWindow(ClassName<GameOverWindow>()));
}

}  // namespace cw
