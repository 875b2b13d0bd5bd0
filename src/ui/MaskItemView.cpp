#include "ui/MaskItemView.hpp"

#include "platform/scene/Node.hpp"

namespace cw {

MaskItemView::MaskItemView(eng::Node& node) : itemGO_(&node) {
  node.SetActive(false);
}

void MaskItemView::SetData(eng::Node& winTR) {
  eng::Node* go = itemGO_.Get();
  if (!go) return;
  go->SetName("Mask");
  go->SetParent(winTR.parent(), false);
  // Taking the mask out of the sibling list first keeps the window's index meaningful.
  go->SetAsLastSibling();
  const int i = winTR.GetSiblingIndex();
  go->SetSiblingIndex(i);
  winTR.SetSiblingIndex(i + 1);
  State = UIMaskState::Use;
  go->SetActive(true);
}

void MaskItemView::ClearData() {
  State = UIMaskState::None;
  if (eng::Node* go = itemGO_.Get()) go->SetActive(false);
}

}  // namespace cw
