#pragma once
// Messages the player must see on screen (a save store moved aside, progress not kept, design
// tables missing). Core code posts them; the upper layer registers the board that draws them.
// Notices posted before a board exists wait for it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Strings.hpp"

namespace cw {

/// Draws notices; registered once at start-up by the layer that owns the screen.
class NoticeBoard {
 public:
  virtual ~NoticeBoard() = default;
  virtual void Show(std::string_view text) = 0;
};

namespace notices {
/// Shows `text` on the registered board (or keeps it until one registers). The same text posted
/// again while it is kept or shown is dropped: a failing store posts once, not once per write.
void Post(std::string_view text);
/// Posts the string-table text of `key` with its arguments: shown in the player's language,
/// logged and kept in Posted() in English.
void PostKey(std::string_view key, std::initializer_list<eng::TrArg> args = {});
/// Registers the board (null: none) and hands it every notice posted so far.
void SetBoard(NoticeBoard* board);
/// Every notice posted since the last Clear, oldest first (tests, headless logs).
const std::vector<std::string>& Posted();
/// Forgets every notice (a fresh world in tests).
void Clear();
}  // namespace notices

}  // namespace cw
