#include "core/PlayerTip.hpp"

#include <string>

#include "platform/log/Log.hpp"

namespace cw {
namespace {
PlayerTipPresenter g_presenter = nullptr;
}  // namespace

void ShowPlayerTip(std::string_view text) {
  if (g_presenter) {
    g_presenter(text);
    return;
  }
  eng::log::Info("tip: " + std::string(text));
}

void SetPlayerTipPresenter(PlayerTipPresenter presenter) { g_presenter = presenter; }

}  // namespace cw
