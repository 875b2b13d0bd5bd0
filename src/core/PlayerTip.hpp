#pragma once
// The short message tip shown to the player ("Queue Max", "AD Is Not Ready"). Any layer may ask
// for one; the interface layer shows it through the presenter the game session registers at
// start-up, since the layers below cannot name a window.
#include <string_view>

namespace cw {

using PlayerTipPresenter = void (*)(std::string_view text);

/// Shows `text` in the message tip. Without a presenter the text is only logged.
void ShowPlayerTip(std::string_view text);
/// Replaces the presenter (null: log only). Kept across world resets.
void SetPlayerTipPresenter(PlayerTipPresenter presenter);

}  // namespace cw
