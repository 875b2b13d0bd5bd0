#pragma once
// The window's board for notices the player must see (core/Notices.hpp): a dark band at the top
// of the screen, above every window, one line per notice; a tap hides it until the next one. Built in code, so it works even when
// the assets it would come from are what is missing.
#include <string>
#include <string_view>

#include "core/Notices.hpp"

namespace eng {
class Node;
class Text;
}  // namespace eng

namespace cw {

class NoticeOverlay : public NoticeBoard {
 public:
  /// Adds `text` as a new line of the band (creating the band in the current scene on first use).
  void Show(std::string_view text) override;
  /// Every line shown, one per notice, oldest first.
  const std::string& shown() const { return shown_; }

 private:
  eng::Text* text_ = nullptr;
  eng::Node* band_ = nullptr;
  std::string shown_;
};

}  // namespace cw
