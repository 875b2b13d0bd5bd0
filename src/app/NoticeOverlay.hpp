#pragma once
// The window's board for notices the player must see (core/Notices.hpp): a dark card under the
// top bar, above every window, one paragraph per notice, with a large "Close" button; a tap on
// the card or the button hides it until the next notice. Built in code, so it works even when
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
  /// Reference-screen units (1080 x 1920) from the top edge to the card: the top bar's height
  /// and a gap, so the stock figures and the settings button stay in view.
  static constexpr float kTopOffset = 210.0f;
  /// The close button's size, reference units: about 13 mm tall on a 6-inch phone.
  static constexpr float kCloseWidth = 440.0f;
  static constexpr float kCloseHeight = 130.0f;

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
