/*
 * Fills one material row from a buildable: SetData binds it and draws the icon and text, Refresh
 * redraws only the text, and ClearData leaves the row hidden but ready to be bound again.
 */
#include "views/common/ResItem.hpp"

#include "core/LocalAssetMgr.hpp"
#include "economy/IBuildData.hpp"
#include "platform/ui/Graphic.hpp"
#include "views/common/ViewNodes.hpp"

namespace cw {

ResItem::ResItem(eng::Node* row)
    : ItemGO(row), Trans(row), imgIcon(FindViewComponent<eng::Image>(row, kIconPath)), txtDes(FindViewComponent<eng::Text>(row, kTextPath)) {}

void ResItem::SetData(IBuildData* data, EnumCurrencyType type) {
  BuildData = data;
  CurrencyType = type;
  if (imgIcon) imgIcon->SetSprite(LocalAssetMgr::Instance().Load_UISprite("UI", EnumName(type)));
  // Needs the buildable and the material stored above, since Refresh reads both.
  Refresh();
  SetNodeActive(ItemGO, true);
}

void ResItem::Refresh() {
  if (BuildData && txtDes) txtDes->SetText(BuildData->GetProgressDes(CurrencyType));
}

void ResItem::ClearData() {
  BuildData = nullptr;
  SetNodeActive(ItemGO, false);
}

}  // namespace cw
