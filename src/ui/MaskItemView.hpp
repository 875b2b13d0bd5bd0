#pragma once
// One dimming mask: a full-screen shade placed directly behind a modal window while it is open.
// Masks are pooled by the window manager: `Use` while behind a window, `None` when free.
#include <cstdint>

#include "platform/scene/Object.hpp"

namespace eng {
class Node;
}

namespace cw {

enum class UIMaskState : std::int32_t { None = 0, Use = 1 };

class MaskItemView {
 public:
  /// Wraps a mask node made from the "WindowMask" template; the node starts hidden.
  explicit MaskItemView(eng::Node& node);

  eng::Node* ItemGO() const { return itemGO_.Get(); }
  UIMaskState State = UIMaskState::None;

  /// Names the node "Mask", moves it under the window's parent (keeping its local placement) at
  /// the window's sibling index i, moves the window to i + 1, marks the mask used and shows it.
  void SetData(eng::Node& winTR);
  /// Marks the mask free and hides it.
  void ClearData();

 private:
  eng::Weak<eng::Node> itemGO_;
};

}  // namespace cw
