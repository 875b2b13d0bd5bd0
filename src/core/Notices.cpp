#include "core/Notices.hpp"

#include <algorithm>

#include "platform/log/Log.hpp"

namespace cw::notices {
namespace {
struct State {
  std::vector<std::string> posted;
  NoticeBoard* board = nullptr;
};
State& TheState() {
  static State s;
  return s;
}
}  // namespace

void Post(std::string_view text) {
  State& s = TheState();
  if (std::find(s.posted.begin(), s.posted.end(), text) != s.posted.end()) return;
  s.posted.emplace_back(text);
  eng::log::Warning("notice: " + std::string(text));
  if (s.board) s.board->Show(text);
}

void SetBoard(NoticeBoard* board) {
  State& s = TheState();
  s.board = board;
  if (board)
    for (const std::string& text : s.posted) board->Show(text);
}

const std::vector<std::string>& Posted() { return TheState().posted; }

void Clear() {
  TheState().posted.clear();
}

}  // namespace cw::notices
