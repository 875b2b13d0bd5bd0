/*
 * Two text labels, found by path in InitCtrl, are rewritten from the facility manager's current
 * counts before the window opens and on every FacilityResCountChange message, whose payload is
 * ignored.
 */
#include "ui/TopWindow.hpp"

#include "core/Util.hpp"
#include "economy/FacilityMgr.hpp"
#include "economy/FacilityPointData.hpp"
#include "platform/ui/Graphic.hpp"

namespace cw {


void TopWindow::InitCtrl() {
  txtGlass = Util::GetChildControl<eng::Text>(&GetNode(), kGlassPath);
  txtIron = Util::GetChildControl<eng::Text>(&GetNode(), kIronPath);
}

void TopWindow::InitMsg() {
  Send::RegisterMsg(SendType::FacilityResCountChange, BroadcastCallBack::Of<&TopWindow::OnResCountChange>(this));
}

void TopWindow::ClearMsg() {
  // Names the same message, method and object as InitMsg, so the two must change together.
  Send::UnregisterMsg(SendType::FacilityResCountChange, BroadcastCallBack::Of<&TopWindow::OnResCountChange>(this));
}

void TopWindow::Refresh() {
  const FacilityMgr& mgr = FacilityMgr::Instance();
  // A null facility leaves its label's text untouched instead of showing zero.
  if (const FacilityPointData* glass = mgr.GlassFacility()) Util::SetText(txtGlass, "{0}", glass->GetResCount());
  if (const FacilityPointData* metal = mgr.MetalFacility()) Util::SetText(txtIron, "{0}", metal->GetResCount());
}

}  // namespace cw
