#include "ui/BaseWindow.hpp"

#include "platform/prefab/Prefab.hpp"
#include "platform/scene/Node.hpp"
#include "ui/WindowMgr.hpp"

namespace cw {

void BaseWindow::OnClose() { GetNode().SetActive(false); }

void BaseWindow::CloseWindow() { WindowMgr::Instance().CloseWindow(WindowName()); }

void BaseWindow::DoOpen() {
  if (hasOpen) return;
  hasOpen = true;
  GetNode().SetLocalPosition(windowInfo.openPos);
  GetNode().SetLocalScale(glm::vec3(1.0f));
  OnPreOpen();
  InitMsg();
  GetNode().SetActive(true);
  OnOpen();
}

void BaseWindow::DoClose(bool /*needPlay*/) {
  if (!hasOpen) return;
  hasOpen = false;
  ClearMsg();
  OnPreClose();
  OnClose();
}

void BaseWindow::Load(eng::PrefabFields& fields) {
  windowInfo.windowType = static_cast<WindowType>(fields.GetInt("windowType", static_cast<int>(windowInfo.windowType)));
  windowInfo.openAnimType = static_cast<OpenAnimType>(fields.GetInt("openAnimType", static_cast<int>(windowInfo.openAnimType)));
  windowInfo.closeAnimType = static_cast<OpenAnimType>(fields.GetInt("closeAnimType", static_cast<int>(windowInfo.closeAnimType)));
  windowInfo.animTime = fields.GetFloat("animTime", windowInfo.animTime);
  windowInfo.closeOnEmpty = fields.GetBool("closeOnEmpty", windowInfo.closeOnEmpty);
  windowInfo.mask = fields.GetBool("mask", windowInfo.mask);
  windowInfo.defaultPos = fields.GetVec3("defaultPos", windowInfo.defaultPos);
  windowInfo.openPos = fields.GetVec3("openPos", windowInfo.openPos);
  windowInfo.group = fields.GetInt("group", windowInfo.group);
}

}  // namespace cw
