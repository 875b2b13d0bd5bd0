/*
 * Keeps process-wide state for game time, the wall clock and random numbers. Wall-clock reads go
 * through one replaceable source and fall back to the system clock while it is empty. Float and
 * integer draws advance the same generator, so an extra draw anywhere changes the results that
 * follow.
 */
#include "platform/time/Time.hpp"

#include <chrono>
#include <utility>

namespace eng {

float Time::deltaTime = 0.0f;
float Time::unscaledDeltaTime = 0.0f;
double Time::time = 0.0;
double Time::unscaledTime = 0.0;
std::int64_t Time::frameCount = 0;
float Time::timeScale = 1.0f;

void Time::Reset() {
  deltaTime = unscaledDeltaTime = 0.0f;
  time = unscaledTime = 0.0;
  frameCount = 0;
  timeScale = 1.0f;
}

namespace {
WallClock::Source& ClockSource() {
  static WallClock::Source source;
  return source;
}

struct Xoshiro {
  std::uint64_t s[4];
  static std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Spreads one seed over four words through SplitMix, because an all-zero state would make Next
  // return zero forever.
  void Seed(std::uint64_t seed) {
    for (auto& v : s) v = SplitMix(seed);
  }
  static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t Next() {
    const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
  }
};

// The fixed first seed gives every run the same sequence until Random::Seed is called.
Xoshiro& Generator() {
  static Xoshiro g = [] {
    Xoshiro x{};
    x.Seed(0xC0FFEEull);
    return x;
  }();
  return g;
}
}  // namespace

double WallClock::SystemNowSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

double WallClock::NowSeconds() {
  const auto& src = ClockSource();
  return src ? src() : SystemNowSeconds();
}

void WallClock::SetSource(Source source) { ClockSource() = std::move(source); }

// Reads unscaledTime at each call, so Time::Reset also takes this clock back to startSeconds.
void WallClock::FollowGameTime(double startSeconds) {
  SetSource([startSeconds] { return startSeconds + Time::unscaledTime; });
}

void Random::Seed(std::uint64_t seed) { Generator().Seed(seed); }
std::uint64_t Random::Next() { return Generator().Next(); }
// The top 24 bits fit a float exactly; the largest result is 16777215/16777216, just below 1.
float Random::Value() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }
float Random::Range(float min, float max) {
  if (min > max) std::swap(min, max);
  // 24 bits over the closed interval so both ends can come up.
  const float u = static_cast<float>(Next() >> 40) * (1.0f / 16777215.0f);
  return min + (max - min) * u;
}
int Random::Range(int min, int max) {
  // An empty range returns without a draw, leaving the sequence where it was.
  if (max <= min) return min;
  // Widened first, since max - min can overflow int. Range(3, 7) has span 4, so remainders 0 to 3
  // give 3 to 6.
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  return static_cast<int>(min + static_cast<std::int64_t>(Next() % span));
}

}  // namespace eng
