#pragma once
// The short message tip shown to the player ("Queue Max", "AD Is Not Ready"), asked for by its
// string-table key ("tip.queue_max"); the tip window shows the text in the player's language. Any layer may ask
// for one; the interface layer shows it through the tip port (GamePorts), since the layers below
// cannot name a window.
#include <string_view>

namespace cw {

/// Shows `text` in the message tip. Without the tip port the text is only logged.
void ShowPlayerTip(std::string_view text);

}  // namespace cw
