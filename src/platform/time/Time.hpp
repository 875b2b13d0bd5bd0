#pragma once
// Frame time, the injectable wall clock and the one seedable random generator.
#include <cstdint>
#include <functional>

namespace eng {

/// Game time as the host advances it. All values are in seconds; written only by the frame driver.
struct Time {
  /// Scaled duration of the current frame (seconds, >= 0).
  static float deltaTime;
  /// Real duration of the current frame, unaffected by timeScale (seconds, >= 0).
  static float unscaledDeltaTime;
  /// Scaled seconds since the first frame.
  static double time;
  /// Real seconds since the first frame.
  static double unscaledTime;
  /// Frames completed before the current one (0 during the first frame).
  static std::int64_t frameCount;
  /// Multiplier from real to scaled time (>= 0, default 1). The game never changes it.
  static float timeScale;
  /// Back to the state before the first frame (eng::ResetEngine).
  static void Reset();
};

/// The wall clock: seconds since 1970-01-01 00:00:00 UTC, with a fraction.
/// By default the system clock; a host or a test can replace it.
class WallClock {
 public:
  using Source = std::function<double()>;
  /// Current UTC time in seconds since the epoch.
  static double NowSeconds();
  /// Replaces the source; an empty function restores the system clock.
  static void SetSource(Source source);
  /// A clock that reads `startSeconds` + unscaled game time: repeatable headless runs.
  static void FollowGameTime(double startSeconds);
  /// The system clock (whatever source is installed).
  static double SystemNowSeconds();
};

/// Uniform random numbers from one process-wide generator (xoshiro256**), seedable for repeatable runs.
class Random {
 public:
  /// Restarts the sequence from `seed`.
  static void Seed(std::uint64_t seed);
  /// Uniform float in [min, max] (both ends may occur, like the engines this mirrors); min > max swaps.
  static float Range(float min, float max);
  /// Uniform int in [min, max) — the upper bound is exclusive; returns min when max <= min.
  static int Range(int min, int max);
  /// Uniform float in [0, 1).
  static float Value();
  /// Raw 64 random bits.
  static std::uint64_t Next();
};

}  // namespace eng
