/*
 * Keeps two parallel lists, one of logged texts and one of shown texts, and sends each new notice
 * to the board if one is set. Both posting calls meet in one function that drops repeats, and a
 * board set later is given the kept shown texts in order.
 */
#include "core/Notices.hpp"

#include <algorithm>

#include "platform/log/Log.hpp"

namespace cw::notices {
namespace {
struct State {
  std::vector<std::string> posted;
  std::vector<std::string> shown;  // as the board shows them, one per posted
  NoticeBoard* board = nullptr;
};
State& TheState() {
  static State s;
  return s;
}
}  // namespace

namespace {
void PostBoth(std::string_view logged, std::string_view shown) {
  State& s = TheState();
  // The logged text is the notice's identity: for PostKey that is the source-language form, so a
  // repeat is dropped even if the player's language has changed since.
  if (std::find(s.posted.begin(), s.posted.end(), logged) != s.posted.end()) return;
  s.posted.emplace_back(logged);
  s.shown.emplace_back(shown);
  eng::log::Warning("notice: " + std::string(logged));
  if (s.board) s.board->Show(shown);
}
}  // namespace

void Post(std::string_view text) { PostBoth(text, text); }

void PostKey(std::string_view key, std::initializer_list<eng::TrArg> args) {
  PostBoth(eng::Strings::Format(eng::Strings::kSource, key, args), eng::tr(key, args));
}

void SetBoard(NoticeBoard* board) {
  State& s = TheState();
  s.board = board;
  if (board)
    for (const std::string& text : s.shown) board->Show(text);
}

const std::vector<std::string>& Posted() { return TheState().posted; }

void Clear() {
  TheState().posted.clear();
  TheState().shown.clear();
}

}  // namespace cw::notices
