#include "platform/haptics/Haptics.hpp"

#include <algorithm>

#include "platform/audio/Audio.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// The page's feedback module (WebFeedback.js) vibrates where the browser can.
extern "C" void cw_feedback_vibrate(int ms);
#endif

namespace eng {

namespace {
bool g_enabled = true;
int g_pulses = 0;
}  // namespace

bool Haptics::Pulse(int ms) {
  // A game away from the player (paused, hidden) does not buzz in a pocket.
  if (!g_enabled || Audio::Silenced()) return false;
  ++g_pulses;
#ifdef __EMSCRIPTEN__
  cw_feedback_vibrate(std::clamp(ms, 1, kMaxPulseMs));
#else
  (void)ms;
#endif
  return true;
}

void Haptics::SetEnabled(bool on) { g_enabled = on; }
bool Haptics::Enabled() { return g_enabled; }
int Haptics::pulseCount() { return g_pulses; }
void Haptics::Reset() {
  g_enabled = true;
  g_pulses = 0;
}

}  // namespace eng
