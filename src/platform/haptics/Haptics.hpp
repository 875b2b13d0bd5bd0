#pragma once
// Short vibrations of the phone, where the platform has them: navigator.vibrate in a browser that
// supports it, nothing on the desktop. Every pulse asked for while enabled is counted, so tests
// can tell that one was asked for on any platform. Main thread only.
namespace eng {

class Haptics {
 public:
  /// Longest pulse, in milliseconds; longer requests are cut to it.
  static constexpr int kMaxPulseMs = 200;
  /// Vibrates for `ms` (1..kMaxPulseMs) milliseconds. False when disabled or silenced.
  static bool Pulse(int ms);
  /// The player's switch (the game ties it to the sound effects).
  static void SetEnabled(bool on);
  static bool Enabled();
  /// Pulses asked for (and allowed) since the last Reset.
  static int pulseCount();
  /// Enabled, count 0 (eng::ResetEngine).
  static void Reset();
};

}  // namespace eng
